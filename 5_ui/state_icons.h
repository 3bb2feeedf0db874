#pragma once

#include <QIcon>
#include <QString>

#include "4_session/entry_state.h"

// The mark a list row shows for its entry's state. Each state has a shape of
// its own (a tick, a wave, an empty ring, a lock), so that it reads without
// telling colours apart.
QIcon StateIcon(EntryState state);

// The state's name as the translator reads it, for tooltips.
QString StateCaption(EntryState state);
