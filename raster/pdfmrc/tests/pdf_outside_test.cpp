int placeholder_pdf_outside_test = 0;
