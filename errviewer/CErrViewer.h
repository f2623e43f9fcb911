#pragma once

#include "errviewer/ICErrViewer.h"

// The error-report viewer: stores received reports in the report folder, indexes them in
// "NotifFiles.xml" and shows them as HTML pages.
class CErrViewer : public ICErrViewer
{
public:
    using ICErrViewer::CreateNotifFile;
    using ICErrViewer::SaveErrorFile;

    void ViewErrors() override;
    void SaveErrorFile(const ReportEnvelope& oEnvelope, const QString& RepFile) override;
    void CreateNotifFile(const ReportEnvelope& oEnvelope, const QString& FilePath,
                         const QString& FileName, int ErrRepFormat) override;
    QString ViewErrorFile(const pugi::xml_node& pErrors, bool ShowInWindow) override;
};
