#include "claimfile/ClaimDocumentWriter.h"

#include "claimfile/SystemText.h"
#include "claimfile/X12Version.h"
#include "platform/com/MvError.h"

#include <algorithm>
#include <cstring>

namespace {

QString& processAppName()
{
    static QString s;
    return s;
}
QString& processAppVersion()
{
    static QString s;
    return s;
}

// Claim texts are nearly always ASCII: those are copied into the caller's buffer without
// a conversion; anything else goes through UTF-8.
const char* utf8(const QString& s, std::string& buffer)
{
    buffer.clear();
    for (const QChar c : s) {
        if (c.unicode() >= 0x80) {
            buffer = s.toStdString();
            return buffer.c_str();
        }
        buffer.push_back(char(c.unicode()));
    }
    return buffer.c_str();
}

// Claim texts are nearly always ASCII: those are copied without a conversion; anything
// else goes through UTF-8. Returns whether the text holds what upper case changes (a
// lower-case letter or anything beyond ASCII).
bool appendUtf8(const QString& s, std::string& out)
{
    const size_t start = out.size();
    bool lower = false;
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u >= 0x80) {
            out.resize(start);
            out += s.toStdString();
            return true;
        }
        lower = lower || (u >= 'a' && u <= 'z');
        out.push_back(char(u));
    }
    return lower;
}

// Empty or white space only, as QString::trimmed() sees it, without a copy.
bool blank(QStringView s)
{
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if ((u > ' ' && u < 0x7F) || !c.isSpace())
            return false;
    }
    return true;
}

// Where a value index (from 1) of a segment falls: inside a composite, and whether it is
// the composite's last part.
struct CompositeSlot
{
    bool inside = false;
    bool last = false;
};

struct CompositeRange
{
    const char* id;
    int first;
    int last;
};
const CompositeRange kComposites[] = {
    {"CLM", 5, 7}, {"CLM", 13, 17}, {"SV3", 1, 7}, {"SV3", 10, 14}, {"TOO", 3, 7},
};

// The composites of one segment, found once per segment.
struct Composites
{
    const CompositeRange* ranges[4] = {};
    int count = 0;

    explicit Composites(const char* id)
    {
        for (const auto& r : kComposites) {
            if (count < 4 && std::strcmp(id, r.id) == 0)
                ranges[count++] = &r;
        }
    }
    CompositeSlot slot(int i) const
    {
        for (int n = 0; n < count; ++n) {
            if (i >= ranges[n]->first && i <= ranges[n]->last)
                return {true, i == ranges[n]->last};
        }
        return {};
    }
};

// Upper case that stays within Latin-1, as the document is sent in that encoding.
QString upperLatin1(const QString& s)
{
    QString out = s;
    for (auto& c : out) {
        const QChar u = c.toUpper();
        if (u.unicode() <= 0xFF)
            c = u;
    }
    return out;
}

// The text in upper case; plain ASCII is done in place, anything else through Latin-1.
// A text with nothing to change (the most) is not copied.
void setUpper(const char* text, std::string& buffer, bool& changed)
{
    changed = false;
    const char* c = text;
    while (*c && !(*c >= 'a' && *c <= 'z') && static_cast<unsigned char>(*c) < 0x80)
        ++c;
    if (!*c)
        return;
    buffer.assign(text);
    for (char& ch : buffer) {
        if (static_cast<unsigned char>(ch) >= 0x80) {
            buffer = upperLatin1(QString::fromUtf8(text)).toStdString();
            changed = true;
            return;
        }
        if (ch >= 'a' && ch <= 'z') {
            ch = char(ch - 'a' + 'A');
            changed = true;
        }
    }
}

void upperCaseTree(pugi::xml_node node, bool isRoot)
{
    std::string buffer;
    bool changed = false;
    if (node.type() == pugi::node_element) {
        setUpper(node.name(), buffer, changed);
        if (changed)
            node.set_name(buffer.c_str());
        for (auto a : node.attributes()) {
            if (!isRoot) {
                setUpper(a.name(), buffer, changed);
                if (changed)
                    a.set_name(buffer.c_str());
            }
            setUpper(a.value(), buffer, changed);
            if (changed)
                a.set_value(buffer.c_str());
        }
    }
    for (auto child : node.children())
        upperCaseTree(child, false);
}

// Attribute text escaped as the serialisation below escapes it.
void appendEscaped(std::string& out, const char* value, size_t size)
{
    const char* c = value;
    const char* end = value + size;
    while (c < end) {
        const char* run = c;
        while (c < end && *c != '&' && *c != '<' && *c != '"')
            ++c;
        out.append(run, size_t(c - run));
        if (c == end)
            break;
        out += *c == '&' ? "&amp;" : *c == '<' ? "&lt;" : "&quot;";
        ++c;
    }
}

// Text the writer can keep as text: printable ASCII (anything else takes the tree's path).
bool plainText(const char* value, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        if (c < 0x20 || c >= 0x80)
            return false;
    }
    return true;
}

// Upper case of the ASCII letters in text[begin, end), the escapes left as they are.
void upperText(std::string& text, size_t begin, size_t end)
{
    for (size_t i = begin; i < end; ++i) {
        char& c = text[i];
        if (c == '&') {
            while (i < end && text[i] != ';')
                ++i;
        } else if (c >= 'a' && c <= 'z') {
            c = char(c - 'a' + 'A');
        }
    }
}

} // namespace

ClaimDocumentWriter::ClaimDocumentWriter() = default;

void ClaimDocumentWriter::setAppName(const QString& name)
{
    processAppName() = name;
}
QString ClaimDocumentWriter::appName()
{
    return processAppName();
}
void ClaimDocumentWriter::setAppVersion(const QString& version)
{
    processAppVersion() = version;
}
QString ClaimDocumentWriter::appVersion()
{
    return processAppVersion();
}

void ClaimDocumentWriter::OpenClaimDocument(const QString& userName)
{
    DiscardDocument();
    static const char* const names[] = {"UserName", "AppName", "AppVersion", "OSVersion"};
    const QString values[] = {userName, appName(), appVersion(), GetOSVersionText()};
    // A value ends at its first NUL, as the tree keeps it.
    std::string texts[4];
    bool plain = true;
    for (int i = 0; i < 4; ++i) {
        std::string buffer;
        texts[i] = utf8(values[i], buffer);
        plain = plain && plainText(texts[i].data(), texts[i].size());
    }
    if (plain) {
        textMode_ = true;
        text_ = "<data";
        for (int i = 0; i < 4; ++i) {
            text_ += ' ';
            text_ += names[i];
            text_ += "=\"";
            const size_t begin = text_.size();
            appendEscaped(text_, texts[i].data(), texts[i].size());
            upperRanges_.emplace_back(begin, text_.size());
            text_ += '"';
        }
        text_ += '>';
        openEnds_.push_back(text_.size());
        return;
    }
    auto root = doc_.append_child("data");
    for (int i = 0; i < 4; ++i)
        root.append_attribute(names[i]).set_value(texts[i].c_str());
    parent_ = root;
}

void ClaimDocumentWriter::DiscardDocument()
{
    doc_.reset();
    touched_ = false;
    lowerCase_.clear();
    parent_ = pugi::xml_node();
    textMode_ = false;
    text_.clear();
    openEnds_.clear();
    upperRanges_.clear();
    finished_ = false;
    upperAll_ = false;
}

void ClaimDocumentWriter::closeText(std::string& text, size_t keep) const
{
    for (size_t i = openEnds_.size(); i-- > keep;) {
        if (text.size() == openEnds_[i]) { // no child: "<X .../>", as the tree is written
            text.back() = '/';
            text += '>';
        } else {
            text += "</";
            text += i == 0 ? (finished_ ? "DATA" : "data") : "HL";
            text += '>';
        }
    }
}

void ClaimDocumentWriter::materialise() const
{
    if (!textMode_)
        return;
    std::string full = text_;
    closeText(full, 0);
    doc_.reset();
    doc_.load_buffer(full.data(), full.size(), pugi::parse_minimal | pugi::parse_escapes,
                     pugi::encoding_utf8);
    pugi::xml_node node = doc_.document_element();
    for (size_t i = 1; i < openEnds_.size() && node; ++i)
        node = node.last_child();
    parent_ = node;
    upperAll_ = !finished_;
    textMode_ = false;
    std::string().swap(text_);
    openEnds_.clear();
    upperRanges_.clear();
}

void ClaimDocumentWriter::setCurrentParentToRoot()
{
    if (textMode_) {
        closeText(text_, 1);
        openEnds_.resize(1);
        return;
    }
    parent_ = doc_.document_element();
}

bool ClaimDocumentWriter::appendText(const char* name, size_t idLength, bool lower)
{
    for (const auto& a : pending_) {
        if (!plainText(bytes_.data() + a.offset, a.size))
            return false;
    }
    const size_t start = text_.size();
    text_ += '<';
    text_.append(name, idLength);
    for (const auto& a : pending_) {
        text_ += ' ';
        text_ += a.name;
        text_ += "=\"";
        appendEscaped(text_, bytes_.data() + a.offset, a.size);
        text_ += '"';
    }
    if (std::strcmp(name, "HL") == 0) {
        text_ += '>';
        openEnds_.push_back(text_.size());
    } else {
        text_ += "/>";
    }
    // The element's names are upper case and digits already.
    if (lower)
        upperRanges_.emplace_back(start, text_.size());
    return true;
}

QString ClaimDocumentWriter::withoutDelimiters(const QString& value)
{
    const auto isDelimiter = [](char16_t u) {
        return u == x12::kElementSeparator || u == x12::kComponentSeparator ||
               u == x12::kSegmentTerminator || u < 0x20 || u == 0x7F;
    };
    // Most values hold none: those are shared, not copied.
    if (std::none_of(value.cbegin(), value.cend(),
                     [&](QChar c) { return isDelimiter(c.unicode()); }))
        return value;
    QString out = value;
    for (auto& c : out) {
        if (isDelimiter(c.unicode()))
            c = QLatin1Char(x12::kDelimiterReplacement);
    }
    return out;
}

namespace {

// The longest names, addresses and free texts the guide accepts; longer ones are cut so
// that one long name does not get the whole interchange refused. Identifiers are never cut.
struct Limit
{
    const char* id;
    int position;
    int length;
};
const Limit kLimits[] = {
    {"NM1", 3, 35}, {"NM1", 4, 25}, {"NM1", 5, 25}, {"NM1", 7, 10}, {"N3", 1, 55},
    {"N3", 2, 55},  {"N4", 1, 30},  {"PER", 2, 60}, {"SBR", 4, 60}, {"NTE", 2, 80},
};

int maximumLength(const char* id, int position)
{
    for (const auto& l : kLimits) {
        if (l.position == position && std::strcmp(id, l.id) == 0)
            return l.length;
    }
    return -1;
}

} // namespace

QStringList ClaimDocumentWriter::cleaned(const char* id, const QStringList& values, int needed)
{
    if (values.size() < needed)
        throw MvError(kObjectErrorBase + 1200, QStringLiteral("Write") + QLatin1String(id),
                      QStringLiteral("The %1 segment needs %2 values, %3 were given.")
                          .arg(QLatin1String(id))
                          .arg(needed)
                          .arg(values.size()));
    const bool header = std::strcmp(id, "ISA") == 0;
    bool limited = false;
    for (const auto& l : kLimits)
        limited = limited || std::strcmp(id, l.id) == 0;
    // The values are shared; only one that changes is replaced.
    QStringList out = values;
    for (qsizetype i = 0; i < values.size(); ++i) {
        // ISA16 is the component separator itself.
        if (header && i == 15)
            continue;
        const QString& original = values[i];
        QString v = withoutDelimiters(original);
        bool changed = v.constData() != original.constData();
        const int max = limited ? maximumLength(id, int(i) + 1) : -1;
        if (max > 0 && v.size() > max) {
            v.truncate(max);
            changed = true;
        }
        // Only the fixed-width header keeps its padding; elsewhere a trailing blank (one a
        // cut has uncovered included) breaks the element's minimum length rule.
        if (!header && v.endsWith(QLatin1Char(' '))) {
            qsizetype end = v.size();
            while (end > 0 && v.at(end - 1) == QLatin1Char(' '))
                --end;
            v.truncate(end);
            changed = true;
        }
        if (changed)
            out[i] = v;
    }
    return out;
}

// Writers that always write.
void ClaimDocumentWriter::WriteISA(const QStringList& v)
{
    append("ISA", cleaned("ISA", v, 0));
}
void ClaimDocumentWriter::WriteIEA(const QStringList& v)
{
    append("IEA", cleaned("IEA", v, 0));
}
void ClaimDocumentWriter::WriteGS(const QStringList& v)
{
    append("GS", cleaned("GS", v, 0));
}
void ClaimDocumentWriter::WriteGE(const QStringList& v)
{
    append("GE", cleaned("GE", v, 0));
}
void ClaimDocumentWriter::WriteST(const QStringList& v)
{
    append("ST", cleaned("ST", v, 0));
}
void ClaimDocumentWriter::WriteSE(const QStringList& v)
{
    append("SE", cleaned("SE", v, 0));
}
void ClaimDocumentWriter::WriteBHT(const QStringList& v)
{
    append("BHT", cleaned("BHT", v, 0));
}
void ClaimDocumentWriter::WriteHL(const QStringList& v)
{
    append("HL", cleaned("HL", v, 0));
}
void ClaimDocumentWriter::WriteSBR(const QStringList& v)
{
    append("SBR", cleaned("SBR", v, 0));
}
void ClaimDocumentWriter::WriteDMG(const QStringList& v)
{
    append("DMG", cleaned("DMG", v, 0));
}
void ClaimDocumentWriter::WriteCLM(const QStringList& v)
{
    append("CLM", cleaned("CLM", v, 0));
}
void ClaimDocumentWriter::WriteLX(const QStringList& v)
{
    append("LX", cleaned("LX", v, 0));
}
void ClaimDocumentWriter::WriteOI(const QStringList& v)
{
    append("OI", cleaned("OI", v, 0));
}

// Writers with a condition.
void ClaimDocumentWriter::WriteREF(const QStringList& v)
{
    const auto c = cleaned("REF", v, 2);
    // A reference without its qualifier cannot be read by the receiver.
    if (isBlank(c[1]) || isBlank(c[0]))
        return;
    append("REF", c);
}

void ClaimDocumentWriter::WriteNM1(const QStringList& v)
{
    auto c = cleaned("NM1", v, 9);
    if (isBlank(c[2]))
        return;
    if (isBlank(c[8]))
        c[7].clear();
    append("NM1", c);
}

void ClaimDocumentWriter::WritePER(const QStringList& v)
{
    auto c = cleaned("PER", v, 8);
    if (isBlank(c[1]))
        return;
    for (int number : {3, 5, 7}) {
        if (isBlank(c[number]))
            c[number - 1].clear();
    }
    append("PER", c);
}

void ClaimDocumentWriter::WritePRV(const QStringList& v)
{
    const auto c = cleaned("PRV", v, 3);
    if (isBlank(c[2]))
        return;
    append("PRV", c);
}

void ClaimDocumentWriter::WriteN3(const QStringList& v)
{
    const auto c = cleaned("N3", v, 1);
    if (isBlank(c[0]))
        return;
    append("N3", c);
}

void ClaimDocumentWriter::WriteN4(const QStringList& v)
{
    const auto c = cleaned("N4", v, 1);
    if (isBlank(c[0]))
        return;
    append("N4", c);
}

void ClaimDocumentWriter::WritePAT(const QStringList& v)
{
    auto c = cleaned("PAT", v, 8);
    if (isBlank(c[5]))
        c[4].clear();
    if (isBlank(c[7]))
        c[6].clear();
    append("PAT", c);
}

void ClaimDocumentWriter::WriteDTP(const QStringList& v)
{
    const auto c = cleaned("DTP", v, 3);
    if (isBlank(c[2]))
        return;
    append("DTP", c);
}

void ClaimDocumentWriter::WriteAMT(const QStringList& v)
{
    const auto c = cleaned("AMT", v, 2);
    const QString amount = c[1].trimmed();
    if (amount.isEmpty() || amount == QLatin1String("0"))
        return;
    append("AMT", c);
}

void ClaimDocumentWriter::WriteSV3(const QStringList& v)
{
    const auto c = cleaned("SV3", v, 2);
    if (isBlank(c[1]))
        return;
    append("SV3", c);
}

void ClaimDocumentWriter::WriteNTE(const QStringList& v)
{
    const auto c = cleaned("NTE", v, 2);
    if (isBlank(c[1]))
        return;
    append("NTE", c);
}

void ClaimDocumentWriter::WriteDN1(const QStringList& v)
{
    const auto c = cleaned("DN1", v, 3);
    if (isBlank(c[2]))
        return;
    append("DN1", c);
}

void ClaimDocumentWriter::WriteDN2(const QStringList& v)
{
    const auto c = cleaned("DN2", v, 1);
    if (isBlank(c[0]))
        return;
    append("DN2", c);
}

void ClaimDocumentWriter::WriteTOO(const QStringList& v)
{
    const auto c = cleaned("TOO", v, 2);
    if (isBlank(c[1]))
        return;
    append("TOO", c);
}

pugi::xml_node ClaimDocumentWriter::AppendSegment(const QString& id, const QStringList& values)
{
    return WriteSegmentElement(id, values);
}

pugi::xml_node ClaimDocumentWriter::WriteSegmentElement(const QString& id,
                                                        const QStringList& values)
{
    materialise(); // the caller receives the element
    const QByteArray name = id.toLatin1();
    return append(name.constData(), values);
}

pugi::xml_node ClaimDocumentWriter::append(const char* id, const QStringList& values)
{
    if (textMode_ && finished_)
        materialise();
    if (!textMode_ && !parent_)
        throw MvError(kObjectErrorBase + 1201, QStringLiteral("WriteSegmentElement"),
                      QStringLiteral("No claim document is open."));
    ++segmentCount_;
    // The attributes are laid out here first, so that the composites' and the trailing
    // empty values never reach the document only to be taken out again.
    bytes_.clear();
    pending_.clear();
    // "<id><position 2 digits>", then "_<part 2 digits>" inside a composite. The finishing
    // pass upper-cases only the segments that need it; an identifier of other characters
    // than upper case, digits and '_' leaves it the whole tree.
    const size_t idLength = std::min<size_t>(std::strlen(id), 16);
    char name[17];
    bool plainId = idLength > 0;
    for (size_t i = 0; i < idLength; ++i) {
        const char c = id[i];
        plainId = plainId && ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
        name[i] = c;
    }
    name[idLength] = '\0';
    if (!plainId) {
        materialise();
        touched_ = true;
    }
    const auto add = [&](int position, int part, bool isBlank) {
        Pending a;
        char* p = a.name;
        std::memcpy(p, name, idLength);
        p += idLength;
        *p++ = char('0' + position / 10 % 10);
        *p++ = char('0' + position % 10);
        if (part > 0) {
            *p++ = '_';
            *p++ = char('0' + part / 10 % 10);
            *p++ = char('0' + part % 10);
        }
        *p = '\0';
        a.offset = bytes_.size();
        a.blank = isBlank;
        pending_.push_back(a);
    };
    // A value ends at its first NUL, as a C string would.
    const auto endValue = [&] {
        Pending& a = pending_.back();
        a.size = strnlen(bytes_.data() + a.offset, bytes_.size() - a.offset);
    };
    add(0, 0, false);
    bytes_.append(name, idLength);
    endValue();
    bool lower = false;

    const Composites composites(id);
    int position = 1;
    int part = 0;
    for (int i = 1; i <= values.size(); ++i) {
        const QString& value = values[i - 1];
        const auto slot = composites.slot(i);
        if (slot.inside)
            ++part;
        add(position, slot.inside ? part : 0, blank(value));
        lower = appendUtf8(value, bytes_) || lower;
        endValue();
        if (slot.inside && slot.last) {
            // A composite's trailing empty parts go; blanks count as empty here.
            for (int n = 0; n < part - 1 && pending_.back().blank; ++n)
                pending_.pop_back();
            part = 0;
        }
        if (part == 0)
            ++position;
    }

    // Trailing empty elements go; blanks count as a value here.
    while (pending_.size() > 1 && pending_.back().size == 0)
        pending_.pop_back();

    if (textMode_) {
        if (appendText(name, idLength, lower))
            return {};
        materialise();
    }
    pugi::xml_node element = parent_.append_child(name);
    for (const auto& a : pending_)
        element.append_attribute(a.name).set_value(bytes_.data() + a.offset, a.size);

    if (lower)
        lowerCase_.push_back(element);
    if (std::strcmp(id, "HL") == 0)
        parent_ = element;
    return element;
}

void ClaimDocumentWriter::TrimCompositeParts(pugi::xml_node element, int partCount)
{
    auto last = element.last_attribute();
    for (int n = 0; n < partCount - 1 && last; ++n) {
        if (!QString::fromUtf8(last.value()).trimmed().isEmpty())
            return;
        element.remove_attribute(last);
        last = element.last_attribute();
    }
}

void ClaimDocumentWriter::FinishDocument()
{
    if (textMode_) {
        for (const auto& [begin, end] : upperRanges_)
            upperText(text_, begin, end);
        upperRanges_.clear();
        text_.replace(1, 4, "DATA");
        finished_ = true;
        return;
    }
    auto root = doc_.document_element();
    if (!root)
        return;
    finished_ = true;
    if (touched_ || upperAll_) {
        upperCaseTree(root, true);
    } else {
        // Only the root's values and the segments that hold lower case need it.
        std::string buffer;
        bool changed = false;
        lowerCase_.push_back(root);
        for (auto element : lowerCase_) {
            for (auto a : element.attributes()) {
                setUpper(a.value(), buffer, changed);
                if (changed)
                    a.set_value(buffer.c_str());
            }
        }
    }
    lowerCase_.clear();
    upperAll_ = false;
    root.set_name("DATA");
}

namespace {

// The serialisation of the XML library (raw, no declaration) for a tree of elements and
// attributes as this writer lays them out; false for anything else, which the library
// itself then writes.
bool serialise(const pugi::xml_node& node, std::string& out)
{
    if (node.type() != pugi::node_element)
        return false;
    const char* name = node.name();
    out += '<';
    out += name;
    for (const auto& a : node.attributes()) {
        out += ' ';
        out += a.name();
        out += "=\"";
        const char* c = a.value();
        while (*c) {
            // The run of characters that need no escape goes in one piece.
            const char* run = c;
            while (static_cast<unsigned char>(*c) >= 0x20 && *c != '&' && *c != '<' && *c != '"')
                ++c;
            out.append(run, size_t(c - run));
            switch (*c) {
            case '\0':
                break;
            case '&':
                out += "&amp;";
                ++c;
                break;
            case '<':
                out += "&lt;";
                ++c;
                break;
            case '"':
                out += "&quot;";
                ++c;
                break;
            default:
                return false;
            }
        }
        out += '"';
    }
    auto child = node.first_child();
    if (!child) {
        out += "/>";
        return true;
    }
    out += '>';
    for (; child; child = child.next_sibling()) {
        if (!serialise(child, out))
            return false;
    }
    out += "</";
    out += name;
    out += '>';
    return true;
}

} // namespace

QString ClaimDocumentWriter::DocumentText() const
{
    if (textMode_) {
        std::string full;
        full.reserve(text_.size() + 16 * openEnds_.size());
        full = text_;
        closeText(full, 0);
        return QString::fromUtf8(full.data(), qsizetype(full.size()));
    }
    std::string text;
    text.reserve(textSize_);
    bool ours = !touched_;
    for (auto node = doc_.first_child(); ours && node; node = node.next_sibling())
        ours = serialise(node, text);
    if (!ours) {
        // Straight into one buffer: a stream would copy the text once more.
        struct Writer : pugi::xml_writer
        {
            std::string& text;
            explicit Writer(std::string& t) : text(t) {}
            void write(const void* data, size_t size) override
            {
                text.append(static_cast<const char*>(data), size);
            }
        } out(text);
        text.clear();
        doc_.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    }
    textSize_ = text.size();
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}
