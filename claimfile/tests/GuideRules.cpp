#include "claimfile/tests/GuideRules.h"
#include "claimfile/X12Text.h"

#include <QDate>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

namespace {

struct Segment
{
    QStringList e; // e[0] is the identifier
    QString el(int i) const { return i < e.size() ? e[i] : QString(); }
    QString part(int i, int p) const
    {
        const auto parts = el(i).split(':');
        return p - 1 < parts.size() ? parts[p - 1] : QString();
    }
    QString id() const { return e.value(0); }
};

bool isDate(const QString& s)
{
    return s.size() == 8 && QDate::fromString(s, "yyyyMMdd").isValid();
}

bool isAmount(const QString& s)
{
    static const QRegularExpression re("^-?\\d{1,15}(\\.\\d{1,2})?$");
    return re.match(s).hasMatch();
}

qint64 cents(const QString& amount)
{
    return qRound64(amount.toDouble() * 100);
}

// The guide's code lists, written down here apart from the writer's so that one wrong list
// cannot pass both.
const QSet<QString>& patientRelationships()
{
    static const QSet<QString> codes = {"01", "19", "20", "22", "29", "41", "53", "76"};
    return codes;
}
const QSet<QString>& filingIndicators()
{
    static const QSet<QString> codes = {"09", "11", "12", "13", "14", "15", "16", "17",
                                        "BL", "CH", "CI", "DS", "FI", "HM", "LM", "MB",
                                        "MC", "MH", "OF", "SA", "VA", "WC", "ZZ"};
    return codes;
}

// Ten digits and the Luhn check digit over the prefix 80840.
bool isNpi(const QString& s)
{
    static const QRegularExpression tenDigits("^\\d{10}$");
    if (!tenDigits.match(s).hasMatch())
        return false;
    const QString full = "80840" + s;
    int sum = 0;
    for (int i = 0; i < full.size(); ++i) {
        int d = full.at(full.size() - 1 - i).digitValue();
        if (i % 2 == 1)
            d = d * 2 > 9 ? d * 2 - 9 : d * 2;
        sum += d;
    }
    return sum % 10 == 0;
}

class Checker
{
public:
    QStringList errors;

    void fail(int index, const QString& what)
    {
        errors << QStringLiteral("segment %1 (%2): %3")
                      .arg(index + 1)
                      .arg(seg_[index].e.join('*'), what);
    }

    void run(const QString& text)
    {
        QString flat = text;
        flat.remove('\n');
        for (const QString& s : flat.split('~', Qt::SkipEmptyParts))
            seg_.push_back({s.split('*')});
        if (seg_.empty() || seg_.front().id() != "ISA") {
            errors << "no ISA";
            return;
        }
        checkEnvelope();
        for (int i = 0; i < int(seg_.size()); ++i)
            checkSegment(i);
        for (int i = 0; i < int(seg_.size()); ++i) {
            if (seg_[i].id() == "ST")
                checkTransaction(i);
        }
    }

private:
    std::vector<Segment> seg_;

    void checkEnvelope()
    {
        const Segment& isa = seg_.front();
        static const int widths[] = {2, 10, 2, 10, 2, 15, 2, 15, 6, 4, 1, 5, 9, 1, 1, 1};
        if (isa.e.size() != 17)
            fail(0, "ISA needs 16 elements");
        for (int i = 1; i <= 16; ++i) {
            if (isa.el(i).size() != widths[i - 1])
                fail(0, QStringLiteral("ISA%1 must be %2 characters")
                            .arg(i, 2, 10, QChar('0'))
                            .arg(widths[i - 1]));
        }
        if (isa.el(12) != "00401" || isa.el(16) != ":")
            fail(0, "ISA12/ISA16");
        const Segment& iea = seg_.back();
        if (iea.id() != "IEA" || iea.el(2) != isa.el(13))
            fail(int(seg_.size()) - 1, "IEA02 must repeat ISA13");
        int groups = 0, sets = 0;
        QString groupNo;
        for (int i = 0; i < int(seg_.size()); ++i) {
            const Segment& s = seg_[i];
            if (s.id() == "GS") {
                ++groups;
                sets = 0;
                groupNo = s.el(6);
                if (s.el(1) != "HC" || s.el(8) != "004010X097A1" || !isDate(s.el(4)) ||
                    s.el(5).size() != 4 || s.el(7) != "X")
                    fail(i, "GS elements");
                if (s.el(2).size() < 2 || s.el(2).size() > 15 || s.el(3).size() < 2 ||
                    s.el(3).size() > 15)
                    fail(i, "GS02/GS03 length");
            } else if (s.id() == "ST") {
                ++sets;
            } else if (s.id() == "GE") {
                if (s.el(1) != QString::number(sets))
                    fail(i, "GE01 must count the sets");
                if (s.el(2) != groupNo)
                    fail(i, "GE02 must repeat GS06");
            }
        }
        if (iea.el(1) != QString::number(groups))
            fail(int(seg_.size()) - 1, "IEA01 must count the groups");
    }

    void checkSegment(int i)
    {
        const Segment& s = seg_[i];
        const QString id = s.id();
        for (const QString& v : s.e) {
            if (v.contains(QRegularExpression("[\\x00-\\x1f]")))
                fail(i, "control character in a value");
        }
        if (s.e.size() > 1 && s.e.last().isEmpty())
            fail(i, "trailing empty element");
        if (id != "ISA") {
            for (const QString& v : s.e) {
                for (const QString& part : v.split(':')) {
                    if (part.endsWith(' '))
                        fail(i, "a value ends in a blank");
                }
            }
        }
        if (id == "NM1") {
            static const QSet<QString> entities = {"41", "40", "85", "87", "IL",
                                                   "PR", "QC", "DN", "82", "FA"};
            if (s.el(1).isEmpty() || s.el(3).isEmpty())
                fail(i, "NM101 and NM103 are required");
            if (!entities.contains(s.el(1)))
                fail(i, "NM101 is no entity of the dental claim");
            if (s.el(1) == "FA" &&
                (s.el(2) != "2" || !QSet<QString>{"24", "34", "XX"}.contains(s.el(8)) ||
                 s.el(9).isEmpty()))
                fail(i, "the service facility needs NM102 2 and its EIN, SSN or NPI");
            if (s.el(8) == "XX" && !isNpi(s.el(9)))
                fail(i, "NM109 is no valid NPI");
            if (!QSet<QString>{"1", "2"}.contains(s.el(2)))
                fail(i, "NM102 must be 1 or 2");
            if (s.el(8).isEmpty() != s.el(9).isEmpty())
                fail(i, "NM108 and NM109 go together");
            if (s.el(3).size() > 35 || s.el(4).size() > 25 || s.el(5).size() > 25 ||
                s.el(7).size() > 10 || s.el(9).size() > 80)
                fail(i, "NM1 element length");
        } else if (id == "REF") {
            if (s.el(1).isEmpty() || s.el(2).isEmpty() || s.el(2).size() > 30)
                fail(i, "REF01 and REF02 are required, REF02 at most 30");
        } else if (id == "DTP") {
            if (s.el(2) != "D8" || !isDate(s.el(3)))
                fail(i, "DTP must carry D8 and a CCYYMMDD date");
        } else if (id == "DMG") {
            if (s.el(1) != "D8" || !isDate(s.el(2)) ||
                !QSet<QString>{"F", "M", "U"}.contains(s.el(3)))
                fail(i, "DMG must carry D8, a date and F, M or U");
        } else if (id == "N3") {
            if (s.el(1).isEmpty() || s.el(1).size() > 55 || s.el(2).size() > 55)
                fail(i, "N3 elements");
        } else if (id == "N4") {
            if (s.el(1).isEmpty() || s.el(1).size() > 30 || s.el(2).size() > 2 ||
                s.el(3).size() > 15)
                fail(i, "N4 elements");
        } else if (id == "PER") {
            if (s.el(1) != "IC" || s.el(3).isEmpty() || s.el(4).isEmpty())
                fail(i, "PER needs IC and a first number");
        } else if (id == "PRV") {
            if (!QSet<QString>{"PE", "RF"}.contains(s.el(1)) || s.el(2) != "ZZ" ||
                s.el(3).isEmpty())
                fail(i, "PRV elements");
        } else if (id == "PAT") {
            if (!patientRelationships().contains(s.el(1)))
                fail(i, "PAT01 must be a relationship code of the dental claim");
        } else if (id == "SBR") {
            if (!QSet<QString>{"P", "S", "T"}.contains(s.el(1)))
                fail(i, "SBR01");
            if (s.el(3).size() > 30 || s.el(4).size() > 60)
                fail(i, "SBR length");
            if (!filingIndicators().contains(s.el(9)))
                fail(i, "SBR09 must be a claim filing indicator of the dental claim");
        } else if (id == "OI") {
            if (!QSet<QString>{"Y", "N"}.contains(s.el(3)) ||
                !QSet<QString>{"A", "I", "M", "N", "O", "Y"}.contains(s.el(6)))
                fail(i, "OI03 and OI06 are required");
        } else if (id == "CLM") {
            checkClaim(i);
        } else if (id == "SV3") {
            if (s.part(1, 1) != "AD" || s.part(1, 2).isEmpty() || !isAmount(s.el(2)))
                fail(i, "SV301 needs AD and a code, SV302 an amount");
            if (s.el(3).size() || s.part(1, 7).size())
                fail(i, "SV303 and SV301-7 are not used");
        } else if (id == "TOO") {
            if (s.el(1) != "JP" || s.el(2).isEmpty())
                fail(i, "TOO needs JP and a tooth");
        } else if (id == "DN2") {
            static const QRegularExpression tooth("^([1-9]|[12][0-9]|3[0-2]|[A-T])$");
            if (!tooth.match(s.el(1)).hasMatch() || s.el(2) != "M")
                fail(i, "DN2 needs a tooth and M");
        } else if (id == "DN1") {
            if (s.el(3) != "Y")
                fail(i, "DN103");
        } else if (id == "AMT") {
            if (s.el(1) != "F5" || !isAmount(s.el(2)))
                fail(i, "AMT");
        } else if (id == "NTE") {
            if (s.el(1) != "ADD" || s.el(2).isEmpty() || s.el(2).size() > 80)
                fail(i, "NTE");
        }
    }

    void checkClaim(int i)
    {
        const Segment& s = seg_[i];
        if (s.el(1).isEmpty() || s.el(1).size() > 38 || !isAmount(s.el(2)))
            fail(i, "CLM01/CLM02");
        if (s.part(5, 1).isEmpty() || !QSet<QString>{"1", "7", "8"}.contains(s.part(5, 3)))
            fail(i, "CLM05");
        if (!QSet<QString>{"Y", "N"}.contains(s.el(6)) ||
            !QSet<QString>{"A", "B", "C", "P"}.contains(s.el(7)) ||
            !QSet<QString>{"Y", "N", "W"}.contains(s.el(8)) ||
            !QSet<QString>{"Y", "N", "A", "I", "M", "O"}.contains(s.el(9)))
            fail(i, "CLM06 to CLM09");
        if (!s.el(11).isEmpty()) {
            static const QSet<QString> causes = {"AA", "EM", "OA"};
            if (!causes.contains(s.part(11, 1)))
                fail(i, "CLM11-1 must be a related-causes code");
            for (int p : {2, 3}) {
                if (!s.part(11, p).isEmpty() && !causes.contains(s.part(11, p)))
                    fail(i, "CLM11 code");
            }
            const bool auto_ =
                s.part(11, 1) == "AA" || s.part(11, 2) == "AA" || s.part(11, 3) == "AA";
            if (!s.part(11, 4).isEmpty() && !auto_)
                fail(i, "CLM11-4 only with an auto accident");
            if (auto_ && s.part(11, 4).size() != 2)
                fail(i, "an auto accident needs its state");
        }
        if (!s.el(19).isEmpty() && s.el(19) != "PB")
            fail(i, "CLM19");
    }

    // From ST to SE: counts, order of the loops and hierarchical levels.
    void checkTransaction(int st)
    {
        int se = st;
        while (se < int(seg_.size()) && seg_[se].id() != "SE")
            ++se;
        if (se == int(seg_.size())) {
            fail(st, "no SE");
            return;
        }
        if (seg_[st].el(1) != "837" || seg_[st].el(2) != seg_[se].el(2))
            fail(st, "ST01/ST02");
        if (seg_[se].el(1) != QString::number(se - st + 1))
            fail(se, "SE01 must count the segments");

        auto expectAt = [&](int i, const QString& prefix) {
            if (i > se || !seg_[i].e.join('*').startsWith(prefix))
                fail(std::min(i, se), "expected " + prefix);
        };
        expectAt(st + 1, "BHT*0019*00*" + seg_[st].el(2));
        expectAt(st + 2, "REF*87*004010X097A1");
        expectAt(st + 3, "NM1*41*");
        if (seg_[st + 3].el(8) != "46")
            fail(st + 3, "NM108 of the submitter is 46");
        expectAt(st + 4, "PER*IC*");
        expectAt(st + 5, "NM1*40*2*");

        // Hierarchical levels: numbered from 1, parents exist, codes in the guide's tree.
        QMap<QString, QString> levelCode; // HL01 -> HL03
        QMap<QString, int> children;
        QList<int> hls;
        for (int i = st; i <= se; ++i) {
            if (seg_[i].id() != "HL")
                continue;
            const Segment& hl = seg_[i];
            hls << i;
            if (hl.el(1) != QString::number(hls.size()))
                fail(i, "HL01 must number the levels");
            const QString code = hl.el(3);
            const QString parent = hl.el(2);
            const QString expectedParent = code == "20"   ? ""
                                           : code == "22" ? "20"
                                           : code == "23" ? "22"
                                                          : "?";
            if (expectedParent == "?" || levelCode.value(parent) != expectedParent ||
                (code == "20" && !parent.isEmpty()))
                fail(i, "HL02/HL03 parent and level code");
            if (!parent.isEmpty())
                ++children[parent];
            levelCode[hl.el(1)] = code;
        }
        for (int i : hls) {
            const QString want = children.value(seg_[i].el(1)) > 0 ? "1" : "0";
            if (seg_[i].el(4) != want)
                fail(i, "HL04 must say whether a child level follows");
        }

        int claims = 0;
        int lines = 0;
        for (int i : hls) {
            const QString code = seg_[i].el(3);
            const int end = nextHL(i, se);
            if (code == "20") {
                requireIn(i, end, "NM1*85*");
                requireIn(i, end, "N3*");
                requireIn(i, end, "N4*");
                const int nm1 = find(i, end, "NM1*85*");
                if (nm1 >= 0 && !QSet<QString>{"XX", "24", "34"}.contains(seg_[nm1].el(8)))
                    fail(nm1, "billing provider NM108");
                if (nm1 >= 0 && seg_[nm1].el(8) == "XX" && find(i, end, "REF*EI*") < 0 &&
                    find(i, end, "REF*SY*") < 0)
                    fail(nm1, "an NPI needs the tax identifier REF");
            } else if (code == "22") {
                expectAt(i + 1, "SBR*");
                requireIn(i, end, "NM1*IL*");
                requireIn(i, end, "NM1*PR*");
                const bool self = seg_[i].el(4) == "0";
                if (!QSet<QString>{"", "18"}.contains(seg_[i + 1].el(2)))
                    fail(i + 1, "SBR02 of the subscriber is 18 or empty");
                if ((seg_[i + 1].el(2) == "18") != self)
                    fail(i + 1, "SBR02 18 exactly when the subscriber is the patient");
                if (self) {
                    requireIn(i, end, "N3*");
                    requireIn(i, end, "N4*");
                    requireIn(i, end, "DMG*");
                }
            } else if (code == "23") {
                expectAt(i + 1, "PAT*");
                requireIn(i, end, "NM1*QC*");
                requireIn(i, end, "N3*");
                requireIn(i, end, "N4*");
                requireIn(i, end, "DMG*");
            }
            if (code == "22" && seg_[i].el(4) == "1")
                continue;
            if (code != "20") {
                for (int j = i; j < end; ++j) {
                    if (seg_[j].id() == "CLM")
                        ++claims;
                    if (seg_[j].id() == "LX") {
                        ++lines;
                        if (seg_[j].el(1) != QString::number(lines))
                            fail(j, "LX01 must number the lines without gaps");
                        expectAt(j + 1, "SV3*");
                    }
                }
            }
        }
        if (claims != 1)
            fail(st, "one CLM per transaction set expected");
        checkClaimLoops(st, se);
        if (lines == 0)
            fail(st, "a claim needs at least one service line");
    }

    // Inside the claim: the totals balance, the missing teeth fit, the provider and
    // other-coverage loops come in the guide's order and shape.
    void checkClaimLoops(int st, int se)
    {
        const int clm = find(st, se, "CLM*");
        if (clm < 0)
            return;
        qint64 lineTotal = 0;
        int teeth = 0;
        int firstLine = se;
        for (int j = clm; j < se; ++j) {
            if (seg_[j].id() == "SV3")
                lineTotal += cents(seg_[j].el(2));
            if (seg_[j].id() == "DN2")
                ++teeth;
            if (seg_[j].id() == "LX" && firstLine == se)
                firstLine = j;
        }
        if (cents(seg_[clm].el(2)) != lineTotal)
            fail(clm, "CLM02 must equal the sum of the lines' SV302");
        if (teeth > 35)
            fail(clm, "at most 35 DN2");

        int otherSubscribers = 0;
        bool facilitySeen = false;
        for (int j = clm + 1; j < firstLine; ++j) {
            const Segment& s = seg_[j];
            if (s.id() == "NM1" && s.el(1) == "FA") {
                if (facilitySeen || otherSubscribers > 0)
                    fail(j, "one service facility, before the other subscribers");
                facilitySeen = true;
                if (j + 1 < se && QSet<QString>{"N3", "N4"}.contains(seg_[j + 1].id()))
                    fail(j + 1, "the service facility has no address");
            } else if (s.id() == "NM1" && QSet<QString>{"DN", "82"}.contains(s.el(1)) &&
                       (facilitySeen || otherSubscribers > 0)) {
                fail(j, "the provider loops come before the service facility");
            } else if (s.id() == "SBR") {
                ++otherSubscribers;
                checkOtherSubscriber(j, firstLine, otherSubscribers);
            }
        }
    }

    // Loop 2320 at `sbr`, with its 2330A and 2330B.
    void checkOtherSubscriber(int sbr, int end, int ordinal)
    {
        const Segment& s = seg_[sbr];
        if (s.el(1) != (ordinal == 1 ? "S" : "T") && ordinal <= 2)
            fail(sbr, "the other plans are S, then T");
        if (s.el(2) != "18" && !patientRelationships().contains(s.el(2)))
            fail(sbr, "SBR02 of another plan must be the patient's relationship");
        int j = sbr + 1;
        if (j >= end || seg_[j].id() != "OI")
            fail(std::min(j, end), "OI follows the other subscriber's SBR");
        else
            ++j;
        if (j >= end || !seg_[j].e.join('*').startsWith("NM1*IL*") || seg_[j].el(8) != "MI" ||
            seg_[j].el(9).isEmpty()) {
            fail(std::min(j, end), "the other subscriber's NM1*IL with MI and the member number");
            return;
        }
        ++j;
        while (j < end && QSet<QString>{"N3", "N4"}.contains(seg_[j].id()))
            ++j;
        if (j >= end || !seg_[j].e.join('*').startsWith("NM1*PR*2*") || seg_[j].el(8) != "PI" ||
            seg_[j].el(9).isEmpty())
            fail(std::min(j, end), "the other payer's NM1*PR with PI and its payer id");
    }

    int nextHL(int i, int se) const
    {
        for (int j = i + 1; j < se; ++j) {
            if (seg_[j].id() == "HL")
                return j;
        }
        return se;
    }
    int find(int from, int to, const QString& prefix) const
    {
        for (int j = from; j < to; ++j) {
            if (seg_[j].e.join('*').startsWith(prefix))
                return j;
        }
        return -1;
    }
    void requireIn(int from, int to, const QString& prefix)
    {
        if (find(from, to, prefix) < 0)
            fail(from, "the loop needs " + prefix);
    }
};

} // namespace

QStringList checkGuideRules(const QString& x12)
{
    Checker checker;
    checker.run(x12);
    return checker.errors;
}

QStringList checkGuideRulesOfDocument(const QString& documentText)
{
    const QString x12 = x12::toX12Text(documentText);
    if (x12.isEmpty())
        return {QStringLiteral("the document does not read as a claim document")};
    return checkGuideRules(x12);
}
