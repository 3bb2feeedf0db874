#pragma once

// Points HOME and every XDG_*_HOME at a fresh folder removed when the
// program ends, so that what a benchmark starts (the translation memory, the
// recovery journal, Enchant's word lists, the programs it starts in a
// display) neither reads nor writes the user's own. Call first thing in
// main, before Qt reads the environment; later calls do nothing. Returns the
// folder.
const char* IsolateBenchHome();
