#include "tools/chsim/pages/Acknowledgements.h"

#include "clearinghouse/EnvelopeFormat.h"
#include "tools/chsim/pages/XmlReply.h"

#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace chsim {

namespace {

std::string nineDigits(int n)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%09d", n % 1000000000);
    return buf;
}

std::string stamp(const char* format)
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, format, &tm);
    return buf;
}

pugi::xml_node envelopeRoot(pugi::xml_document& doc, const std::string& docId,
                            const std::string& user, const std::string& controlNumber)
{
    auto env = doc.append_child(envelope::kRoot);
    auto header = env.append_child(envelope::kHeader);
    header.append_attribute(envelope::kDateTime) = stamp("%Y%m%d %H:%M:%S").c_str();
    header.append_attribute(envelope::kDocID) = docId.c_str();
    header.append_attribute(envelope::kUserName) = user.c_str();
    header.append_attribute(envelope::kControlNumber) = controlNumber.c_str();
    env.append_child(envelope::kValues);
    return env;
}

void addValue(pugi::xml_node env, const char* name, const std::string& value)
{
    auto v = env.child(envelope::kValues).append_child(envelope::kValue);
    v.append_attribute(envelope::kName) = name;
    v.text() = value.c_str();
}

void addError(pugi::xml_node errors, const std::string& icn, const std::string& claim,
              const std::string& code, const std::string& message, const std::string& name,
              const std::string& fileName)
{
    auto e = errors.append_child(envelope::kError);
    e.append_attribute("FileName") = fileName.c_str();
    e.append_attribute("FileDate") = stamp("%m/%d/%Y").c_str();
    e.append_attribute("FileID") = icn.c_str();
    e.append_attribute("GroupSenderID") = "SUBMITTER";
    e.append_attribute("IntCtrlNumber") = icn.c_str();
    e.append_attribute("DocumentID") = "1";
    e.append_attribute("ReferenceNumber") = claim.c_str();
    e.append_attribute("ErrorCode") = code.c_str();
    e.append_attribute("ErrorMessage") = message.c_str();
    e.append_attribute("Name") = name.c_str();
    e.append_attribute("DataElement") = "CLM01";
    e.append_attribute("ErrorData") = claim.c_str();
    e.append_attribute("ErrorLevel") = "Claim";
    e.append_attribute("ErrorType") = code == "0" ? "Error" : "Info";
}

std::string ta1(const std::string& user, const std::string& control, const std::string& icn,
                bool withErrors, const std::string& reason, const std::string& fileName)
{
    pugi::xml_document doc;
    auto env = envelopeRoot(doc, "0", user, control);
    auto body = env.append_child(envelope::kBody);
    body.append_attribute(envelope::kFileName) = ("TA1_" + control + ".TXT").c_str();
    body.append_attribute(envelope::kRowDelimiter) = "5";
    const std::string rows[] = {
        "ISA*00*          *00*          *ZZ*611231789      *ZZ*SUBMITTER      *" + stamp("%y%m%d") +
            "*" + stamp("%H%M") + "*U*00401*" + control + "*0*P*:",
        "TA1*" + icn + "*" + stamp("%y%m%d") + "*" + stamp("%H%M") + "*" +
            (withErrors ? "R*024" : "A*000"),
        "IEA*0*" + control};
    for (const auto& r : rows)
        body.append_child(envelope::kRow).text() = r.c_str();
    auto errors = env.append_child(envelope::kErrors);
    if (withErrors)
        addError(errors, icn, "", "0", reason, "ISA", fileName);
    return xmlText(env);
}

std::string money(double amount)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", amount);
    return buffer;
}

std::string notification(const std::string& user, const std::string& control,
                         const SentInterchange& sent, const Mailbox& box)
{
    const std::string& icn = sent.icn;
    pugi::xml_document doc;
    auto env = envelopeRoot(doc, "7", user, control);
    addValue(env, "DocCode", "QLVNOTIFMSG");
    addValue(env, "OrigCtrlNumber", icn);
    addValue(env, "OrigFileName", sent.origFileName);
    addValue(env, "ResFilePrefix", "RES");
    addValue(env, "ResFileSuffix", "NTF");
    addValue(env, "PayerShortName", sent.payerName);
    addValue(env, "ProviderTaxID", sent.taxId);
    addValue(env, "ProviderNpi", sent.npi);
    auto errors = env.append_child(envelope::kErrors);
    int rejected = 0;
    double total = 0, totalRejected = 0;
    for (size_t i = 0; i < sent.claims.size(); ++i) {
        const std::string& claim = sent.claims[i];
        const double charge = i < sent.charges.size() ? sent.charges[i] : 0;
        total += charge;
        if (box.duplicate.count(claim)) {
            addError(errors, icn, claim, "0", "Claim is Rejected as a Duplicate Claim", "CLM",
                     sent.origFileName);
            ++rejected;
            totalRejected += charge;
        } else if (box.rejected.count(claim)) {
            addError(errors, icn, claim, "0", "Subscriber's member number is not valid", "NM1",
                     sent.origFileName);
            ++rejected;
            totalRejected += charge;
        } else {
            addError(errors, icn, claim, "1", "Claim accepted for processing", "CLM",
                     sent.origFileName);
        }
    }

    auto report = env.append_child(envelope::kReport).append_child("FileReport");
    auto info = report.append_child("FileInfo");
    info.append_attribute("FileID") = control.c_str();
    info.append_attribute("DocumentName") = "837 Dental Claim";
    info.append_attribute("OrigFileName") = sent.origFileName.c_str();
    info.append_attribute("OrigFileDate") = stamp("%m/%d/%Y").c_str();
    info.append_attribute("SubmittedDate") = stamp("%m/%d/%Y").c_str();
    info.append_attribute("FileSize") = std::to_string(sent.size).c_str();
    info.append_attribute("ErrorCount") = std::to_string(rejected).c_str();
    info.append_child("Errors");
    auto interchange = info.append_child("Interchange");
    interchange.append_attribute("SenderIDQualifier") = sent.senderQualifier.c_str();
    interchange.append_attribute("SenderID") = sent.sender.c_str();
    interchange.append_attribute("ReceiverIDQualifier") = sent.receiverQualifier.c_str();
    interchange.append_attribute("ReceiverID") = sent.receiver.c_str();
    interchange.append_attribute("ControlNumber") = icn.c_str();
    interchange.append_attribute("IntDate") = stamp("%y%m%d").c_str();
    interchange.append_attribute("IntTime") = stamp("%H%M").c_str();
    interchange.append_attribute("AckRequested") = "1";
    interchange.append_attribute("UsageIndicator") = "P";
    interchange.append_child("Errors");
    auto summary = report.append_child("FileSummaryInfo");
    summary.append_attribute("Claims") = std::to_string(sent.claims.size()).c_str();
    summary.append_attribute("TotalClaims") = money(total).c_str();
    summary.append_attribute("Rejected") = std::to_string(rejected).c_str();
    summary.append_attribute("TotalRejected") = money(totalRejected).c_str();
    summary.append_attribute("Accepted") = std::to_string(sent.claims.size() - rejected).c_str();
    summary.append_attribute("TotalAccepted") = money(total - totalRejected).c_str();
    return xmlText(env);
}

std::string element(const Segment& s, size_t n)
{
    return n < s.size() ? s[n] : std::string();
}

} // namespace

SentInterchange describeInterchange(const std::vector<Segment>& segments,
                                    const std::string& origFileName)
{
    SentInterchange sent;
    sent.origFileName = origFileName;
    const auto trimmed = [](std::string v) { return v.erase(v.find_last_not_of(' ') + 1); };
    bool inInterchange = false;
    for (const auto& s : segments) {
        const std::string id = element(s, 0);
        // From ISA on, each element with its separator or the segment's terminator.
        inInterchange = inInterchange || id == "ISA";
        for (const auto& e : s)
            sent.size += inInterchange ? e.size() + 1 : 0;
        if (id == "ISA" && sent.icn.empty()) {
            sent.icn = element(s, 13);
            sent.senderQualifier = trimmed(element(s, 5));
            sent.sender = trimmed(element(s, 6));
            sent.receiverQualifier = trimmed(element(s, 7));
            sent.receiver = trimmed(element(s, 8));
        } else if (id == "CLM") {
            sent.claims.push_back(element(s, 1));
            sent.charges.push_back(std::strtod(element(s, 2).c_str(), nullptr));
        } else if (id == "NM1" && element(s, 1) == "PR" && sent.payerName.empty())
            sent.payerName = element(s, 3);
        else if (id == "NM1" && element(s, 1) == "85" && element(s, 8) == "XX" && sent.npi.empty())
            sent.npi = element(s, 9);
        else if (id == "REF" && element(s, 1) == "EI" && sent.taxId.empty())
            sent.taxId = element(s, 2);
    }
    return sent;
}

void queueAnswers(Mailbox& box, const std::string& user, const SentInterchange& sent, bool rejected,
                  const std::string& reason)
{
    const auto now = std::chrono::steady_clock::now();
    MailMessage ack{box.nextMessageId++,
                    ta1(user, nineDigits(box.nextControlNumber++), sent.icn, rejected, reason,
                        sent.origFileName),
                    now};
    std::vector<MailMessage> out;
    if (box.sendAcknowledgement)
        out.push_back(ack);
    if (box.sendNotification && !rejected) {
        MailMessage note{box.nextMessageId++,
                         notification(user, nineDigits(box.nextControlNumber++), sent, box),
                         now + std::chrono::milliseconds(box.notifyDelayMs)};
        out.insert(box.notifyFirst ? out.begin() : out.end(), note);
    }
    auto& queue = box.messages[user];
    queue.insert(queue.end(), out.begin(), out.end());
}

} // namespace chsim
