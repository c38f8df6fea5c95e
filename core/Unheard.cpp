#include "core/Unheard.h"

namespace {

// Each thread's own: one thread playing on the side silences no other.
thread_local bool unheard = false;

}

Unheard::Unheard() : wasUnheard(unheard)
{
    unheard = true;
}

Unheard::~Unheard()
{
    unheard = wasUnheard;
}

bool soundsUnheard()
{
    return unheard;
}
