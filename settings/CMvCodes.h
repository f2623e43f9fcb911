#pragma once

#include <QString>

// Codes by organisation from the code table file "KorvaneCodes.xml" in the library's
// folder, read again at every call. The paths are XPath relative to the organisation's
// element (CodeParentNode) and to each entry below it (location, condition). Errors are
// MvError with source "mKorvaneCodes.GetMvCode": the parser's status for a file that does
// not load, kObjectErrorBase + 89 for an unknown organisation or a file not shaped as the
// paths say.
class CMvCodes
{
public:
    QString GetMvCode(const QString& OrgCode, const QString& CodeParentNode,
                      const QString& CodeLocationNode = QString(),
                      const QString& CodeConditionNode = QString(),
                      const QString& CodeConditionValue = QString());

    // The file this object reads: the library folder's "KorvaneCodes.xml".
    static QString codesPath();
};
