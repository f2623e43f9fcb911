#pragma once

#include <QString>

#include <pugixml.hpp>

// The events of CFileTransfer, in the order of its event interface. They reach the listener
// synchronously on the caller's thread; a listener that sets Cancel ends the operation at
// once, without its closing event. Every event does nothing unless overridden.
class CFileTransferEvents
{
public:
    virtual ~CFileTransferEvents() = default;

    // Sending (SendFiles).
    virtual void OnStartTransmission(int FolderCount, bool& Cancel);
    virtual void OnFolderBeginScan(const QString& Folder, int FolderNumber, int FileCount,
                                   const QString& DocumentName, bool& Cancel);
    virtual void OnSendFile(const QString& FileName, int FileNumber, qint64 Size, bool& Cancel);
    virtual void OnFileSent(const QString& FileName, int FileNumber, qint64 Size, bool Status,
                            bool& Cancel);
    virtual void OnFolderEndScan(const QString& Folder, int FolderNumber, int FileCount,
                                 const QString& DocumentName, bool& Cancel);
    virtual void OnEndTransmission(int FolderCount, int Errors);

    // Receiving.
    virtual void OnStartReceiving(bool& Cancel);
    virtual void OnDownloadData(int FileCount, bool MoreFiles, bool& Cancel);
    virtual void OnSaveFile(const QString& DocumentName, const QString& Path,
                            const QString& FileName, bool Standard, bool Errors, bool& Cancel);
    virtual void OnMarkDownloaded(bool& Cancel);
    virtual void OnEndReceiving();
    virtual void OnErrorReceived(const QString& InterchangeID, const QString& InterchangeDate,
                                 const QString& InterchangeTime, const QString& ErrorName,
                                 const QString& ErrorMsg, const QString& DataElement,
                                 const QString& ErrorData, const QString& ErrorLevel);
    // pErrors: the errors node of the received envelope.
    virtual void OnErrorsReceived(const pugi::xml_node& pErrors);
    virtual void OnReportFileSaved(const QString& OrigFileName, const QString& ReportFile);

    // Catalogs.
    virtual void OnCatalogProgress(int BlockNumber, int BlockTotal, bool& Cancel);
    virtual void OnCatalogsTransmission(bool& Cancel);
    virtual void OnSendCatalog(const QString& FileName, qint64 Size, bool& Cancel);
    virtual void OnStartCatFilter(const QString& FileName, qint64 TotalBytes, bool& Cancel);
    virtual void OnCatFilterProgress(const QString& FileName, qint64 BytesRead, double Percent,
                                     bool& Cancel);
    virtual void OnCatFilterCompletion(const QString& FileName, qint64 BytesRead);
    virtual void OnCatalogProgress2(const QString& FileName, int BlockNumber, int BlockTotal,
                                    bool& Cancel);
    virtual void OnCatalogError(const QString& FileName, const QString& ErrorMessage);
    virtual void OnCatalogSent(const QString& FileName, qint64 Size, bool& Cancel);
    virtual void OnEndCatalogsTrans();
};
