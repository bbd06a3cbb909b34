// For od_main --screenshot: the time-frequency test panel of the local
// attribute spectral decomposition editor.

#include "uiltfattrib.h"
#include "uitestpanelshot.h"

namespace
{

struct Registration : public TestPanelShot::Registration
{
    Registration()
    {
	add<uiLTFAttrib>( "test_panel_spectrum_local_attribute", true );
    }
} registration_;

} // namespace
