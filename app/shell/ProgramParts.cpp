#include "app/shell/ProgramParts.h"

#include "claimfile/ICUtils.h"
#include "connector/CSettings.h"
#include "errviewer/ICErrViewer.h"

void installProgramParts()
{
    trelkon::registerClasses(); // Trelkon.CSettings: the account and connector settings
    vasquil::registerClasses(); // Vasquil.CUtils: the send/receive run
    skelmor::registerClasses(); // Skelmor.CErrViewer: the batch file report
}
