// For od_main --screenshot: the time-frequency test panel of the recursive
// spectral decomposition editor.

#include "uicascadecalc.h"
#include "uitestpanelshot.h"

namespace
{

struct Registration : public TestPanelShot::Registration
{
    Registration()
    {
	add<uiCascadeCalc>( "test_panel_spectrum_recursive", true );
    }
} registration_;

} // namespace
