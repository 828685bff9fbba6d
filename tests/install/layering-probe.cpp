// Compiled with a core part's include path (Layering.CoreSeesNoGui): builds
// as it is, and must not build when it includes a header of the gui library.
#include "session/ItemList.h"
#ifdef VOK_PROBE_GUI
#include "dialog/DlgRecord.h"
#endif
int vok_layering_probe() { return 0; }
