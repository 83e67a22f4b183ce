// UserMessage: the installer library's message box, its texts given or taken from the language
// library, its icon chosen by severity, task-modal without an owner, and the identifier of an
// associated exception appended to its message. JobTicketUserMessage is the box for a job-ticket
// file that cannot be read, parsed or written.
#pragma once

#include <exception>
#include <memory>

#include "CXString.h"

enum MessageSeverityEnum {
    kSeverityInformation = 1,
    kSeverityWarning = 2,
    kSeverityError = 3,
    kSeverityQuestion = 4,
};

class SETUPCORE_API UserMessage {
public:
    explicit UserMessage(HWND owner = nullptr);
    UserMessage(HWND owner, const CXString& title, const CXString& message, unsigned flags, MessageSeverityEnum severity);
    UserMessage(const CXString& title, const CXString& message, unsigned flags, MessageSeverityEnum severity);
    UserMessage(unsigned titleId, unsigned messageId, unsigned flags, MessageSeverityEnum severity);
    UserMessage(HWND owner, unsigned titleId, unsigned messageId, unsigned flags, MessageSeverityEnum severity);
    virtual ~UserMessage();
    virtual std::unique_ptr<UserMessage> Clone() const = 0;

    void SetOwningWindow(HWND owner);
    void SetTitle(const CXString& title);
    void SetTitle(unsigned id);
    // The text with the associated exception's identifier appended.
    void SetMessage(const CXString& message);
    void SetMessage(unsigned id);
    void SetMessageSeverity(MessageSeverityEnum severity);
    void SetMessageBoxFlags(unsigned flags);
    // The exception must outlive the message; its identifier is appended to the message.
    void SetAssociatedException(const std::exception& failure);

    HWND GetOwningWindow() const;
    CXString GetTitle() const;
    CXString GetMessageText() const;
    unsigned GetMessageBoxFlags() const;
    MessageSeverityEnum GetMessageSeverity() const;

    // The button pressed, 0 when the box could not be shown.
    int Display() const;
    int Display(const CXString& title, const CXString& message, unsigned flags, MessageSeverityEnum severity);
    int Display(unsigned titleId, unsigned messageId, unsigned flags, MessageSeverityEnum severity);
    int Display(HWND owner, unsigned titleId, unsigned messageId, unsigned flags, MessageSeverityEnum severity);

protected:
    UserMessage(const UserMessage& other);
    UserMessage& operator=(const UserMessage& other);
    static CXString ModifyMessageWithExceptionInfo(const CXString& message, const std::exception* failure);

private:
    void applyFlagRules();

    HWND m_owner;
    CXString m_title;
    CXString m_message;
    unsigned m_flags;
    MessageSeverityEnum m_severity;
    const std::exception* m_exception;
};

class SETUPCORE_API JobTicketUserMessage : public UserMessage {
public:
    // The title is the text of titleId immediately followed by the file's name.
    JobTicketUserMessage(HWND owner, unsigned titleId, const CXString& fileName, unsigned messageId);
    // The message is chosen by the failure, whose identifier is appended.
    JobTicketUserMessage(HWND owner, unsigned titleId, const CXString& fileName, const std::exception& failure);
    JobTicketUserMessage(const JobTicketUserMessage& other);
    JobTicketUserMessage& operator=(const JobTicketUserMessage& other);
    ~JobTicketUserMessage() override;
    std::unique_ptr<UserMessage> Clone() const override;

private:
    // The message text id for a failure.
    static unsigned MessageIdForFailure(const std::exception& failure);
    void SetJobTicketTitle(unsigned titleId, const CXString& fileName);
    static unsigned GetMessageIdFromZpifParseCode(int code);
};

class AttributeBytesNameSpacesId;
class AttributeBytesRawList;
class DataModelObserverInterfaces;

// A source of settings for the attribute data model: it exports its current settings and
// takes observers of their changes. Nothing here implements it.
class SETUPCORE_API DataSource {
public:
    DataSource();
    virtual ~DataSource();
    virtual void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observer);
    virtual bool IsCurrentSettingsSource() const = 0;
    virtual void UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& observer);
    virtual void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observer);
    virtual bool IsIntegrateSource() const = 0;
    virtual void UnregisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observer);
    virtual bool ExportSettings(AttributeBytesNameSpacesId& nameSpace, AttributeBytesRawList& settings);
    virtual void Dump() const;
};
