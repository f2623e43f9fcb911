#include "connector/CFileTransferEvents.h"

void CFileTransferEvents::OnStartTransmission(int /*FolderCount*/, bool& /*Cancel*/) {}
void CFileTransferEvents::OnFolderBeginScan(const QString& /*Folder*/, int /*FolderNumber*/,
                                            int /*FileCount*/, const QString& /*DocumentName*/,
                                            bool& /*Cancel*/)
{
}
void CFileTransferEvents::OnSendFile(const QString& /*FileName*/, int /*FileNumber*/,
                                     qint64 /*Size*/, bool& /*Cancel*/)
{
}
void CFileTransferEvents::OnFileSent(const QString& /*FileName*/, int /*FileNumber*/,
                                     qint64 /*Size*/, bool /*Status*/, bool& /*Cancel*/)
{
}
void CFileTransferEvents::OnFolderEndScan(const QString& /*Folder*/, int /*FolderNumber*/,
                                          int /*FileCount*/, const QString& /*DocumentName*/,
                                          bool& /*Cancel*/)
{
}
void CFileTransferEvents::OnEndTransmission(int /*FolderCount*/, int /*Errors*/) {}
void CFileTransferEvents::OnStartReceiving(bool& /*Cancel*/) {}
void CFileTransferEvents::OnDownloadData(int /*FileCount*/, bool /*MoreFiles*/, bool& /*Cancel*/) {}
void CFileTransferEvents::OnSaveFile(const QString& /*DocumentName*/, const QString& /*Path*/,
                                     const QString& /*FileName*/, bool /*Standard*/,
                                     bool /*Errors*/, bool& /*Cancel*/)
{
}
void CFileTransferEvents::OnMarkDownloaded(bool& /*Cancel*/) {}
void CFileTransferEvents::OnEndReceiving() {}
void CFileTransferEvents::OnErrorReceived(
    const QString& /*InterchangeID*/, const QString& /*InterchangeDate*/,
    const QString& /*InterchangeTime*/, const QString& /*ErrorName*/, const QString& /*ErrorMsg*/,
    const QString& /*DataElement*/, const QString& /*ErrorData*/, const QString& /*ErrorLevel*/)
{
}
void CFileTransferEvents::OnErrorsReceived(const pugi::xml_node& /*pErrors*/) {}
void CFileTransferEvents::OnReportFileSaved(const QString& /*OrigFileName*/,
                                            const QString& /*ReportFile*/)
{
}
void CFileTransferEvents::OnCatalogProgress(int /*BlockNumber*/, int /*BlockTotal*/,
                                            bool& /*Cancel*/)
{
}
void CFileTransferEvents::OnCatalogsTransmission(bool& /*Cancel*/) {}
void CFileTransferEvents::OnSendCatalog(const QString& /*FileName*/, qint64 /*Size*/,
                                        bool& /*Cancel*/)
{
}
void CFileTransferEvents::OnStartCatFilter(const QString& /*FileName*/, qint64 /*TotalBytes*/,
                                           bool& /*Cancel*/)
{
}
void CFileTransferEvents::OnCatFilterProgress(const QString& /*FileName*/, qint64 /*BytesRead*/,
                                              double /*Percent*/, bool& /*Cancel*/)
{
}
void CFileTransferEvents::OnCatFilterCompletion(const QString& /*FileName*/, qint64 /*BytesRead*/)
{
}
void CFileTransferEvents::OnCatalogProgress2(const QString& /*FileName*/, int /*BlockNumber*/,
                                             int /*BlockTotal*/, bool& /*Cancel*/)
{
}
void CFileTransferEvents::OnCatalogError(const QString& /*FileName*/,
                                         const QString& /*ErrorMessage*/)
{
}
void CFileTransferEvents::OnCatalogSent(const QString& /*FileName*/, qint64 /*Size*/,
                                        bool& /*Cancel*/)
{
}
void CFileTransferEvents::OnEndCatalogsTrans() {}
