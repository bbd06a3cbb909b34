// For od_main --screenshot: the test panels of the EFD editors, the trace
// position dialog, and the viewer of every mode (wiggles) or of the
// time-frequency spectrum (variable density).

#include "uiefdattribs.h"
#include "uitestpanelshot.h"

namespace
{

struct Registration : public TestPanelShot::Registration
{
    Registration()
    {
	add<uiEFDModesAttrib>( "test_panel_position_dialog", false );
	add<uiEFDModesAttrib>( "test_panel_modes", true );
	add<uiEFDSpectrumAttrib>( "test_panel_spectrum", true );
    }
} registration_;

} // namespace
