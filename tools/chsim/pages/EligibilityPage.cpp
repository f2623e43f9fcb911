// The eligibility page: every value is a query parameter of the path (txtUsername,
// txtPassword, txtPayerID, txtProviderID, txtSubscriberID = member number and group
// number, ... GroupNumber). The answer is "<Response Code=…>" with, for Code "0", the
// member's status (XMLResponse: Text, Code) and an X12 271 (004010X092A1) in X12Response.
//
// Members: the test members below and those of "<dataDir>/eligibility.xml"
// (<Members><Member MemberNo= Profile="active|inactive|dependant" LastName= …/></Members>);
// any other number is answered "Subscriber/Insured Not Found" (status 75). A user name or
// password in the query that is not the authenticated account gets Code "-1".
//
// Switches: "POST /_control/eligibility?code=N[&description=T][&count=C]" answers the next
// C requests (default: all) with that envelope Code and Description; code=0 ends it.
// "POST /_control/eligibility?last=1" answers the query values of the last request, one
// "name=value" line each, decoded.
#include "tools/chsim/Page.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <sstream>
#include <vector>

namespace {

struct TestMember
{
    std::string memberNo, groupNo, profile;
    std::string lastName, firstName, middleName;
    std::string address1, address2, city, state, zip;
    std::string birthDate, sex, planName;
    // A dependant's own data (profile "dependant").
    std::string dependentLastName, dependentFirstName, dependentBirthDate, dependentSex;
};

const std::vector<TestMember>& builtInMembers()
{
    static const std::vector<TestMember> members = {
        {"ACTIVE1001", "GRP500", "active", "RIVERA", "LENA", "M", "40 HARBOR ROAD", "APT 2",
         "SPRINGFIELD", "IL", "62704", "19800517", "F", "PPO GOLD DENTAL", "", "", "", ""},
        {"INACTIVE2002", "", "inactive", "BECKER", "JONAS", "", "9 MILL STREET", "", "PEORIA", "IL",
         "61602", "19650203", "M", "BASIC DENTAL", "", "", "", ""},
        {"DEPEND3003", "GRP500", "dependant", "NAKATA", "HIRO", "", "77 PINE AVENUE", "", "DECATUR",
         "IL", "62521", "19751130", "M", "PPO GOLD DENTAL", "NAKATA", "YUMI", "20120614", "F"},
    };
    return members;
}

struct EligibilityState
{
    std::string code = "0"; // envelope Code for the next answers
    std::string description;
    int remaining = -1;
    std::vector<std::pair<std::string, std::string>> lastQuery;
    int controlNumber = 0;
};

std::string upper(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

std::string param(const chsim::PageRequest& r, const char* name)
{
    const auto it = r.params.find(name);
    return it == r.params.end() ? std::string() : it->second;
}

std::vector<TestMember> dataSetMembers(const std::string& dataDir)
{
    std::vector<TestMember> out;
    pugi::xml_document doc;
    if (dataDir.empty() || !doc.load_file((dataDir + "/eligibility.xml").c_str()))
        return out;
    for (const pugi::xml_node m : doc.document_element().children("Member")) {
        const auto a = [&](const char* n) { return std::string(m.attribute(n).value()); };
        out.push_back({upper(a("MemberNo")), upper(a("GroupNo")), a("Profile"), a("LastName"),
                       a("FirstName"), a("MiddleName"), a("Address1"), a("Address2"), a("City"),
                       a("State"), a("Zip"), a("BirthDate"), a("Sex"), a("PlanName"),
                       a("DependentLastName"), a("DependentFirstName"), a("DependentBirthDate"),
                       a("DependentSex")});
    }
    return out;
}

// The segments of one 271 between ST and SE; the envelope is added around them.
class Segments
{
public:
    void add(std::initializer_list<std::string> elements)
    {
        std::vector<std::string> e(elements);
        while (e.size() > 1 && e.back().empty())
            e.pop_back();
        std::string s;
        for (size_t i = 0; i < e.size(); ++i)
            s += (i ? "*" : "") + e[i];
        list.push_back(s);
    }
    std::vector<std::string> list;
};

struct Stamp
{
    std::string ccyymmdd, yymmdd, hhmm, year, lastYear;
};

Stamp now()
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[16];
    Stamp s;
    std::strftime(buf, sizeof buf, "%Y%m%d", &tm);
    s.ccyymmdd = buf;
    std::strftime(buf, sizeof buf, "%y%m%d", &tm);
    s.yymmdd = buf;
    std::strftime(buf, sizeof buf, "%H%M", &tm);
    s.hhmm = buf;
    s.year = s.ccyymmdd.substr(0, 4);
    s.lastYear = std::to_string(std::stoi(s.year) - 1);
    return s;
}

void subscriberName(Segments& s, const TestMember& m)
{
    s.add({"NM1", "IL", "1", m.lastName, m.firstName, m.middleName, "", "", "MI", m.memberNo});
    if (!m.groupNo.empty())
        s.add({"REF", "6P", m.groupNo, m.planName});
    s.add({"N3", m.address1, m.address2});
    s.add({"N4", m.city, m.state, m.zip});
    s.add({"DMG", "D8", m.birthDate, m.sex});
}

void activeBenefits(Segments& s, const TestMember& m, const char* level, const Stamp& d)
{
    s.add({"DTP", "307", "RD8", d.year + "0101-" + d.year + "1231"});
    s.add({"EB", "1", "FAM", "35", "C1", m.planName});
    s.add({"REF", "18", "DP-" + (m.groupNo.empty() ? m.memberNo : m.groupNo)});
    s.add({"DTP", "348", "D8", d.year + "0101"});
    s.add({"EB", "C", level, "35", "", "", "23", "50", "", "", "", "", "Y"});
    s.add({"EB", "C", "FAM", "35", "", "", "23", "150", "", "", "", "", "Y"});
    s.add({"EB", "C", level, "35", "", "", "29", "25.00"});
    s.add({"EB", "F", level, "35", "", "", "23", "1500"});
    s.add({"MSG", "ANNUAL MAXIMUM PER MEMBER"});
    s.add({"EB", "F", level, "35", "", "", "29", "1180.50"});
    s.add({"EB", "A", level, "23", "", "", "", "", "0"});
    s.add({"EB", "A", level, "25", "", "", "", "", ".2"});
    s.add({"EB", "A", level, "36", "", "", "", "", ".5", "", "", "Y"});
    s.add({"EB", "A", level, "38", "", "", "", "", ".5"});
    s.add({"EB", "F", level, "41", "", "", "23", "", "", "VS", "2"});
    s.add({"HSD", "VS", "2", "", "", "23"});
    s.add({"EB", "L", "", "35"});
    s.add({"LS", "2120"});
    s.add({"NM1", "P3", "1", "ALVAREZ", "MARIA", "L", "", "", "XX", "1245319599"});
    s.add({"N3", "12 ORCHARD LANE"});
    s.add({"N4", "SPRINGFIELD", "IL", "62701"});
    s.add({"PER", "IC", "", "TE", "2175550100"});
    s.add({"LE", "2120"});
    s.add({"EB", "I", level, "27"});
    s.add({"MSG", "MAXILLOFACIAL PROSTHETICS ARE NOT COVERED"});
}

std::string interchange(const Segments& body, const std::string& payerName,
                        const std::string& payerId, int controlNumber, const Stamp& d)
{
    char number[16];
    std::snprintf(number, sizeof number, "%09d", controlNumber);
    std::ostringstream x;
    x << "ISA*00*          *00*          *ZZ*MARVOSSEDI     *ZZ*SUBMITTER      *" << d.yymmdd << "*"
      << d.hhmm << "*U*00401*" << number << "*0*P*:~\n";
    x << "GS*HB*MARVOSSEDI*SUBMITTER*" << d.ccyymmdd << "*" << d.hhmm << "*" << controlNumber
      << "*X*004010X092A1~\n";
    std::vector<std::string> set = {
        "ST*271*0001", "BHT*0022*11*" + std::string(number) + "*" + d.ccyymmdd + "*" + d.hhmm,
        "HL*1**20*1", "NM1*PR*2*" + payerName + "*****PI*" + payerId};
    set.insert(set.end(), body.list.begin(), body.list.end());
    set.push_back("SE*" + std::to_string(set.size() + 1) + "*0001");
    for (const std::string& s : set)
        x << s << "~\n";
    x << "GE*1*" << controlNumber << "~\n";
    x << "IEA*1*" << number << "~\n";
    return x.str();
}

std::string envelope(const std::string& code, const std::string& description,
                     const std::string& statusText, const std::string& statusCode,
                     const std::string& x12)
{
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "ISO-8859-1";
    auto root = doc.append_child("Response");
    root.append_attribute("Code") = code.c_str();
    if (!description.empty())
        root.append_attribute("Description") = description.c_str();
    if (code == "0") {
        auto status = root.append_child("XMLResponse");
        status.append_child("Text").text() = statusText.c_str();
        status.append_child("Code").text() = statusCode.c_str();
        root.append_child("X12Response").text() = x12.c_str();
    }
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw, pugi::encoding_latin1);
    return out.str();
}

chsim::PageReply checkEligibility(const chsim::PageRequest& request, chsim::SimState& state)
{
    std::string forcedCode, forcedDescription;
    int controlNumber = 0;
    std::vector<TestMember> members;
    {
        std::lock_guard lock(state.mutex);
        auto& s = state.slot<EligibilityState>();
        s.lastQuery.assign(request.params.begin(), request.params.end());
        if (s.code != "0" && s.remaining != 0) {
            forcedCode = s.code;
            forcedDescription = s.description;
            if (s.remaining > 0 && --s.remaining == 0)
                s.code = "0";
        }
        controlNumber = ++s.controlNumber;
        members = dataSetMembers(state.dataDir);
    }
    if (!forcedCode.empty())
        return {200, envelope(forcedCode, forcedDescription, "", "", "")};
    if (param(request, "txtUsername") != request.user ||
        param(request, "txtPassword") != request.password)
        return {200, envelope("-1", "Invalid user name or password.", "", "", "")};

    const std::string payerId = param(request, "txtPayerID");
    if (payerId.empty())
        return {200, envelope("-2", "The payer is required.", "", "", "")};
    std::string memberNo = upper(param(request, "txtSubscriberID"));
    const std::string groupNo = upper(param(request, "GroupNumber"));
    if (!groupNo.empty() && memberNo.size() > groupNo.size() &&
        memberNo.compare(memberNo.size() - groupNo.size(), groupNo.size(), groupNo) == 0)
        memberNo.erase(memberNo.size() - groupNo.size());
    members.insert(members.end(), builtInMembers().begin(), builtInMembers().end());
    const auto found = std::find_if(members.begin(), members.end(),
                                    [&](const TestMember& m) { return m.memberNo == memberNo; });

    const Stamp d = now();
    const std::string provider = param(request, "txtProviderID");
    const std::string trace = "TRN*2*" + std::to_string(100000 + controlNumber) + "*9MARVOSSEDI";
    Segments s;
    s.add({"HL", "2", "1", "21", "1"});
    s.add({"NM1", "1P", "2", "SERVICE PROVIDER", "", "", "", "", "FI", provider});
    std::string statusText = "Active Coverage", statusCode = "1";
    if (found == members.end()) {
        s.add({"HL", "3", "2", "22", "0"});
        s.list.push_back(trace);
        s.add({"NM1", "IL", "1", "", "", "", "", "", "MI", memberNo});
        s.add({"AAA", "N", "", "75", "C"});
        statusText = "Subscriber/Insured Not Found";
        statusCode = "75";
    } else if (found->profile == "inactive") {
        s.add({"HL", "3", "2", "22", "0"});
        s.list.push_back(trace);
        subscriberName(s, *found);
        s.add({"DTP", "307", "RD8", d.lastYear + "0101-" + d.lastYear + "1231"});
        s.add({"EB", "6", "", "30"});
        statusText = "Inactive";
        statusCode = "6";
    } else if (found->profile == "dependant") {
        s.add({"HL", "3", "2", "22", "1"});
        subscriberName(s, *found);
        s.add({"HL", "4", "3", "23", "0"});
        s.list.push_back(trace);
        s.add({"NM1", "03", "1", found->dependentLastName, found->dependentFirstName});
        s.add({"N3", found->address1});
        s.add({"N4", found->city, found->state, found->zip});
        s.add({"DMG", "D8", found->dependentBirthDate, found->dependentSex});
        s.add({"INS", "N", "19"});
        activeBenefits(s, *found, "DEP", d);
    } else {
        s.add({"HL", "3", "2", "22", "0"});
        s.list.push_back(trace);
        subscriberName(s, *found);
        activeBenefits(s, *found, "IND", d);
    }
    return {200, envelope("0", "", statusText, statusCode,
                          interchange(s, "PAYER " + payerId, payerId, controlNumber, d))};
}

chsim::PageReply controlEligibility(const chsim::PageRequest& request, chsim::SimState& state)
{
    std::lock_guard lock(state.mutex);
    auto& s = state.slot<EligibilityState>();
    if (param(request, "last") == "1") {
        std::string out;
        for (const auto& [name, value] : s.lastQuery)
            out += name + "=" + value + "\n";
        return {200, out, "text/plain"};
    }
    if (request.params.count("code")) {
        s.code = param(request, "code");
        s.description = param(request, "description");
        s.remaining =
            request.params.count("count") ? std::atoi(param(request, "count").c_str()) : -1;
        if (s.code.empty())
            s.code = "0";
    }
    return {200, "OK", "text/plain"};
}

const chsim::ControlRegistration controlRegistration("eligibility", controlEligibility);

} // namespace

CHSIM_PAGE("/QlvHIPAAEng/QlvEligibilityChkWS.asp", checkEligibility);
