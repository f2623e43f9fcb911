#pragma once

#include <QString>

class CFileTransfer;

// One file that SendFiles took from an output folder. Read-only to the connector program;
// filled by the file transfer.
class CSentFile
{
public:
    // The output folder the file came from, ending with "/".
    const QString& Path() const { return path_; }
    const QString& FileName() const { return fileName_; }
    bool SentStatus() const { return sentStatus_; }

private:
    friend class CFileTransfer;
    void setPath(const QString& v) { path_ = v; }
    void setFileName(const QString& v) { fileName_ = v; }
    void setSentStatus(bool v) { sentStatus_ = v; }

    QString path_;
    QString fileName_;
    bool sentStatus_ = false;
};
