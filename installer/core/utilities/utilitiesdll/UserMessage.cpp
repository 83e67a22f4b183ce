// UserMessage, JobTicketUserMessage and the DataSource interface.
#include "UserMessage.h"

#include <winuser.h>

#include "ResourceLoader.h"
#include "ZantoException.h"

namespace {

const unsigned kIconBits = 0x70;
const unsigned kTaskModal = 0x2000;

unsigned iconFor(MessageSeverityEnum severity) {
    switch (severity) {
        case kSeverityInformation: return 0x40;
        case kSeverityWarning: return 0x30;
        case kSeverityQuestion: return 0x20;
        default: return 0x10;
    }
}

CXString languageText(unsigned id) { return TextResourceLoader::LoadStringW(UINT_PTR(id)); }

}  // namespace

UserMessage::UserMessage(HWND owner)
    : m_owner(owner), m_flags(0), m_severity(kSeverityError), m_exception(nullptr) {
    applyFlagRules();
}

UserMessage::UserMessage(HWND owner, const CXString& title, const CXString& message, unsigned flags,
                         MessageSeverityEnum severity)
    : m_owner(owner), m_title(title), m_message(message), m_flags(flags), m_severity(severity), m_exception(nullptr) {
    applyFlagRules();
}

UserMessage::UserMessage(const CXString& title, const CXString& message, unsigned flags, MessageSeverityEnum severity)
    : UserMessage(nullptr, title, message, flags, severity) {}

UserMessage::UserMessage(unsigned titleId, unsigned messageId, unsigned flags, MessageSeverityEnum severity)
    : UserMessage(nullptr, languageText(titleId), languageText(messageId), flags, severity) {}

UserMessage::UserMessage(HWND owner, unsigned titleId, unsigned messageId, unsigned flags, MessageSeverityEnum severity)
    : UserMessage(owner, languageText(titleId), languageText(messageId), flags, severity) {}

UserMessage::UserMessage(const UserMessage& other)
    : m_owner(other.m_owner),
      m_title(other.m_title),
      m_message(other.m_message),
      m_flags(other.m_flags),
      m_severity(other.m_severity),
      m_exception(other.m_exception) {
    applyFlagRules();
}

UserMessage& UserMessage::operator=(const UserMessage& other) {
    if (this == &other) return *this;
    m_owner = other.m_owner;
    m_title = other.m_title;
    m_message = other.m_message;
    m_flags = other.m_flags;
    m_severity = other.m_severity;
    m_exception = other.m_exception;
    return *this;
}

UserMessage::~UserMessage() = default;

void UserMessage::applyFlagRules() {
    m_flags = (m_flags & ~kIconBits) | iconFor(m_severity);
    m_flags = m_owner == nullptr ? (m_flags | kTaskModal) : (m_flags & ~kTaskModal);
}

void UserMessage::SetOwningWindow(HWND owner) {
    m_owner = owner;
    applyFlagRules();
}

void UserMessage::SetTitle(const CXString& title) { m_title = title; }
void UserMessage::SetTitle(unsigned id) { m_title = languageText(id); }
void UserMessage::SetMessage(const CXString& message) { m_message = ModifyMessageWithExceptionInfo(message, m_exception); }
void UserMessage::SetMessage(unsigned id) { SetMessage(languageText(id)); }

void UserMessage::SetMessageSeverity(MessageSeverityEnum severity) {
    m_severity = severity;
    applyFlagRules();
}

void UserMessage::SetMessageBoxFlags(unsigned flags) {
    m_flags = flags;
    applyFlagRules();
}

void UserMessage::SetAssociatedException(const std::exception& failure) {
    m_exception = &failure;
    m_message = ModifyMessageWithExceptionInfo(m_message, m_exception);
}

HWND UserMessage::GetOwningWindow() const { return m_owner; }
CXString UserMessage::GetTitle() const { return m_title; }
CXString UserMessage::GetMessageText() const { return m_message; }
unsigned UserMessage::GetMessageBoxFlags() const { return m_flags; }
MessageSeverityEnum UserMessage::GetMessageSeverity() const { return m_severity; }

CXString UserMessage::ModifyMessageWithExceptionInfo(const CXString& message, const std::exception* failure) {
    if (failure == nullptr) return message;
    return message + WTEXT("\r\n\r\n") + ZantoException::GetExceptionIdentifierForUserDisplay(*failure);
}

int UserMessage::Display() const { return MessageBoxW(m_owner, m_message, m_title, m_flags); }

int UserMessage::Display(const CXString& title, const CXString& message, unsigned flags, MessageSeverityEnum severity) {
    SetTitle(title);
    SetMessage(message);
    SetMessageBoxFlags(flags);
    SetMessageSeverity(severity);
    return Display();
}

int UserMessage::Display(unsigned titleId, unsigned messageId, unsigned flags, MessageSeverityEnum severity) {
    return Display(languageText(titleId), languageText(messageId), flags, severity);
}

int UserMessage::Display(HWND owner, unsigned titleId, unsigned messageId, unsigned flags, MessageSeverityEnum severity) {
    SetOwningWindow(owner);
    return Display(titleId, messageId, flags, severity);
}

JobTicketUserMessage::JobTicketUserMessage(HWND owner, unsigned titleId, const CXString& fileName, unsigned messageId)
    : UserMessage(owner) {
    SetJobTicketTitle(titleId, fileName);
    SetMessage(messageId);
}

JobTicketUserMessage::JobTicketUserMessage(HWND owner, unsigned titleId, const CXString& fileName,
                                           const std::exception& failure)
    : UserMessage(owner) {
    SetJobTicketTitle(titleId, fileName);
    SetMessage(MessageIdForFailure(failure));
    SetAssociatedException(failure);
}

JobTicketUserMessage::JobTicketUserMessage(const JobTicketUserMessage& other) = default;

JobTicketUserMessage& JobTicketUserMessage::operator=(const JobTicketUserMessage& other) {
    UserMessage::operator=(other);
    return *this;
}

JobTicketUserMessage::~JobTicketUserMessage() = default;

std::unique_ptr<UserMessage> JobTicketUserMessage::Clone() const { return std::make_unique<JobTicketUserMessage>(*this); }

void JobTicketUserMessage::SetJobTicketTitle(unsigned titleId, const CXString& fileName) {
    SetTitle(languageText(titleId) + fileName);
}

unsigned JobTicketUserMessage::GetMessageIdFromZpifParseCode(int code) {
    switch (code) {
        case 1: case 2: return 576;
        case 5: case 12: case 13: case 14: return 577;
        case 3: case 4: case 6: case 7: case 19: return 578;
        case 15: case 25: return 580;
        case 17: return 581;
        default: return 579;
    }
}

unsigned JobTicketUserMessage::MessageIdForFailure(const std::exception& failure) {
    if (const auto* parse = dynamic_cast<const ZpifParseException*>(&failure))
        return GetMessageIdFromZpifParseCode(parse->GetCode());
    if (dynamic_cast<const ExceptionCreateFileForWriting*>(&failure)) return 581;
    if (dynamic_cast<const ExceptionWriteFile*>(&failure)) return 578;
    if (dynamic_cast<const ExceptionCreateFileForReading*>(&failure)) return 580;
    if (dynamic_cast<const ExceptionReadFile*>(&failure)) return 577;
    return 579;
}

DataSource::DataSource() = default;
DataSource::~DataSource() = default;
void DataSource::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces&) {}
void DataSource::UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces&) {}
void DataSource::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces&) {}
void DataSource::UnregisterForIntegrateSourceDataChanges(DataModelObserverInterfaces&) {}
bool DataSource::ExportSettings(AttributeBytesNameSpacesId&, AttributeBytesRawList&) { return false; }
void DataSource::Dump() const {}
