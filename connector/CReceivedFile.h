#pragma once

#include <QString>

class CFileTransfer;

// One received file saved by ReceiveFiles. Read-only to the connector program; filled by the
// file transfer.
class CReceivedFile
{
public:
    // The inbound folder, ending with "/".
    const QString& Path() const { return path_; }
    const QString& FileName() const { return fileName_; }
    // The file's document type is an X12 document (Standard 1).
    bool Standard() const { return standard_; }

private:
    friend class CFileTransfer;
    void setPath(const QString& v) { path_ = v; }
    void setFileName(const QString& v) { fileName_ = v; }
    void setStandard(bool v) { standard_ = v; }

    QString path_;
    QString fileName_;
    bool standard_ = false;
};
