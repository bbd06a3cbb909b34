#pragma once
// Flat viewers as the test panels set them up, and checks of what they draw
// computed apart from the viewer: the 1-2-5 rule of annotation values.
#include "uiflatviewer.h"
#include "gtest/gtest.h"
#include <algorithm>
#include <cmath>
#include <vector>

namespace FlatViewTest
{

// The window's viewer at 400 x 600 on a light background, both axes
// annotated, Z down; x1 named (whole numbers for modes).
inline uiFlatViewer& setupViewer( uiFlatViewMainWin& win, const char* x1nm,
				  bool modes )
{
    uiFlatViewer& vwr = *win.viewer( 0 );
    vwr.setInitialSize( uiSize(400,600) );
    FlatView::Appearance& app = vwr.appearance();
    app.annot_.setAxesAnnot( true );
    app.annot_.x1_.name_ = x1nm;
    app.annot_.x1_.annotinint_ = modes;
    app.setDarkBG( false );
    app.setGeoDefaults( true );
    return vwr;
}

// Steps 1, 2 and 5 times 10^-6 .. 10^6, ascending.
inline std::vector<double> roundSteps()
{
    std::vector<double> steps;
    for ( int e=-6; e<=6; e++ )
	for ( int m : { 1, 2, 5 } )
	    steps.push_back( m * std::pow(10.,e) );
    return steps;
}

// Multiples of step within [lo, hi], counted one by one.
inline int countMultiples( double lo, double hi, double step )
{
    int nr = 0;
    for ( long k=long(std::floor(lo/step))-1; k*step<=hi+1e-9*step; k++ )
	if ( k*step >= lo-1e-9*step ) nr++;
    return nr;
}

// The ticks obey the rule: equal 1-2-5 steps, on multiples of the step,
// inside the range, at most maxnr, and (when minimal) no smaller allowed
// step fits.
inline void expectRoundTicks( const std::vector<double>& ticks, double a, double b,
		       int maxnr, bool intonly, const char* what,
		       bool minimal=true )
{
    SCOPED_TRACE( what );
    const double lo = std::min(a,b), hi = std::max(a,b);
    ASSERT_GE( ticks.size(), 1u );
    EXPECT_LE( int(ticks.size()), maxnr );
    for ( double t : ticks )
    {
	EXPECT_GE( t, lo - 1e-9*(hi-lo) );
	EXPECT_LE( t, hi + 1e-9*(hi-lo) );
    }
    if ( ticks.size() < 2 ) return;
    const double step = ticks[1] - ticks[0];
    const std::vector<double> steps = roundSteps();
    int stepidx = -1;
    for ( size_t idx=0; idx<steps.size(); idx++ )
	if ( std::fabs(step-steps[idx]) < 1e-9*steps[idx] ) stepidx = int(idx);
    ASSERT_GE( stepidx, 0 ) << step << " is not 1, 2 or 5 times 10^n";
    if ( intonly ) EXPECT_GE( step, 1 );
    for ( size_t idx=0; idx<ticks.size(); idx++ )
    {
	const double k = ticks[idx] / step;
	EXPECT_NEAR( k, std::round(k), 1e-6 ) << ticks[idx];
	if ( idx ) EXPECT_NEAR( ticks[idx]-ticks[idx-1], step, 1e-9*step );
    }
    EXPECT_EQ( countMultiples(lo,hi,step), int(ticks.size()) );
    if ( minimal && stepidx > 0 && !(intonly && steps[stepidx-1] < 1) )
	EXPECT_GT( countMultiples(lo,hi,steps[stepidx-1]), maxnr )
	    << "the smaller step " << steps[stepidx-1] << " fits too";
}

inline std::vector<double> toStd( const TypeSet<double>& ts )
{
    std::vector<double> v;
    for ( int idx=0; idx<ts.size(); idx++ ) v.push_back( ts[idx] );
    return v;
}

inline std::vector<double> tickValues(
			const std::vector<FlatView::Layout::Tick>& ticks )
{
    std::vector<double> v;
    for ( const auto& t : ticks ) v.push_back( t.value_ );
    return v;
}

} // namespace FlatViewTest
