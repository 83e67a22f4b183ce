"""An HTTP server on 127.0.0.1 that answers with redirects, for the download tests:
    /to?<location>      302 to the location given (percent-encoded)
    /see-other?<loc>    303 to it
    /chain/<n>          302 to /chain/<n - 1>, and /chain/0 is the content
    /content            200 with the content
Usage: redirect_server.py <port>
"""

import http.server
import sys
import urllib.parse

CONTENT = b"redirected content\n" * 100


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def answer(self, status, location=None, body=b""):
        self.send_response(status)
        if location is not None:
            self.send_header("Location", location)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        if url.path in ("/to", "/see-other"):
            self.answer(302 if url.path == "/to" else 303, urllib.parse.unquote(url.query), b"moved")
        elif url.path.startswith("/chain/"):
            left = int(url.path[len("/chain/"):])
            if left > 0:
                self.answer(302, "/chain/%d" % (left - 1), b"moved")
            else:
                self.answer(200, None, CONTENT)
        elif url.path == "/content":
            self.answer(200, None, CONTENT)
        else:
            self.answer(404, None, b"none")

    def log_message(self, format, *args):
        sys.stderr.write("%s\n" % (self.path,))


http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), Handler).serve_forever()
