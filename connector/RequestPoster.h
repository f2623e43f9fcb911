#pragma once

#include <QString>

class CSettings;
class CWebTransport;

// Posts the connector's requests through the file transfer's one transport, under the
// account of its settings object.
class RequestPoster
{
public:
    RequestPoster(CSettings& settings, CWebTransport& transport)
        : settings_(settings), transport_(transport)
    {
    }

    // True when the post went through and the reply's EC (0 when absent) is 0; otherwise
    // errorText says why. A reply EC that is no number is an MvError.
    bool PostRequest(const QString& page, const QString& request, QString& errorText);

    // Sends a file of a formatted body type in chunks to "/qlvhipaaeng/SubmitFormattedBody.asp";
    // returns the server's reference to it (empty for an empty file). MvError (source
    // "CFileTransfer->LoadText") when a chunk is not accepted.
    QString UploadFormattedBody(const QString& path, int bodyFormat);

private:
    CSettings& settings_;
    CWebTransport& transport_;
};
