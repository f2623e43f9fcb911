#pragma once

#include <QString>
#include <pugixml.hpp>

// What the report store reads of a received envelope: the node that may carry a
// "FileReport" (or "FileInfo") child, and the node whose "Error" children are the errors.
struct ReportEnvelope
{
    pugi::xml_node reportNode;
    pugi::xml_node errorsNode;
};

// The error-report viewer, created by class name "Skelmor.CErrViewer":
//   auto viewer = CreateObject<ICErrViewer>("Skelmor.CErrViewer");
// It keeps no state; every member works on its arguments and the report folder.
class ICErrViewer
{
public:
    virtual ~ICErrViewer() = default;

    // Opens the stored-reports window, modal.
    virtual void ViewErrors() = 0;
    // Stores the envelope's report, indexes it and, when RepFile is not empty, writes the
    // tab-separated error file there.
    virtual void SaveErrorFile(const ReportEnvelope& oEnvelope, const QString& RepFile) = 0;
    // 0: store and write the error file at FilePath + FileName; 1: store and write the
    // HTML page of the errors there; anything else does nothing.
    virtual void CreateNotifFile(const ReportEnvelope& oEnvelope, const QString& FilePath,
                                 const QString& FileName, int ErrRepFormat) = 0;
    // Renders a "FileReport" element or an error list into "ErrRep.htm" of the report
    // folder, shows it when asked, and returns the page's full path.
    virtual QString ViewErrorFile(const pugi::xml_node& pErrors, bool ShowInWindow) = 0;

    // Any envelope whose ReportNode() and ErrorsNode() give pugixml nodes.
    template <class Envelope> void SaveErrorFile(Envelope& oEnvelope, const QString& RepFile)
    {
        SaveErrorFile(ReportEnvelope{oEnvelope.ReportNode(), oEnvelope.ErrorsNode()}, RepFile);
    }
    template <class Envelope>
    void CreateNotifFile(Envelope& oEnvelope, const QString& FilePath, const QString& FileName,
                         int ErrRepFormat)
    {
        CreateNotifFile(ReportEnvelope{oEnvelope.ReportNode(), oEnvelope.ErrorsNode()}, FilePath,
                        FileName, ErrRepFormat);
    }
};

namespace skelmor {
// Registers "Skelmor.CErrViewer"; safe to call more than once. Only the program's
// start-up registers it (the library does not on loading), so a program that forgot the
// call cannot pass its tests by the chance that something else loaded the library.
void registerClasses();
} // namespace skelmor
