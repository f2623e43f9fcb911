#pragma once

#include <QString>

#include <memory>

class CCatalogCallback;

// The clearinghouse's catalog sender, created by class name ("QlvCatalog.CCatalog"):
//   auto sender = CreateObject<ICCatalog>("QlvCatalog.CCatalog");
// SendFile starts the sending of one file and returns at once; every step arrives later,
// from the event loop of the calling thread, as an event of the callback.
class ICCatalog
{
public:
    virtual ~ICCatalog() = default;
    // False when a file is still with the sender (nothing starts then).
    virtual bool SendFile(const QString& filePath, int docId, const QString& rowDelimiter,
                          std::shared_ptr<CCatalogCallback> callback) = 0;
};

namespace clearinghouse {
// Registers "QlvCatalog.CCatalog"; safe to call more than once. The library also registers
// it when it is loaded.
void registerClasses();
} // namespace clearinghouse
