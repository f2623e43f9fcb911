#include "app/Forms.h"

namespace app {

Forms& forms()
{
    static Forms f;
    return f;
}

} // namespace app
