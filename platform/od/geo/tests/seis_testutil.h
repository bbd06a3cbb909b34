#pragma once
// Small surveys and synthetic traces for the seismic and 2D-line tests.

#include "file.h"
#include "filepath.h"
#include "seistrc.h"
#include "survgeom2d.h"
#include "surveyfixture.h"
#include <gtest/gtest.h>
#include <cmath>

namespace SeisTest
{

inline SurveyInfo makeSurveyInfo()
{
    SurveyInfo si;
    si.setName( "SeisTest" );
    si.setRanges( StepInterval<int>(100,140,2), StepInterval<int>(300,360,3),
		  StepInterval<float>(0.f,1.f,0.004f) );
    si.setTransform( Survey::makeTransform(Coord(612345.25,6723456.75),
			BinID(100,300), 30., 12.5, 6.25) );
    si.setSurvDataType( SurveyInfo::Both2DAnd3D );
    return si;
}

// A new survey in a new temporary data root; made current.
inline BufferString makeSurvey( const char* survnm="SeisSurv" )
{
    const BufferString root = File::makeTempDir( "seistest" );
    BufferString err;
    EXPECT_TRUE( Survey::createAndSetSurvey(root.buf(),survnm,
					    makeSurveyInfo(),err) ) << err;
    return root;
}

// Analytic trace content: differs per position, component and sample.
inline float sampleValue( int lnr, int tnr, int comp, float z )
{
    return float( std::sin( 7.3*z + 0.01*lnr ) * (1 + 0.001*tnr)
		  + 0.5*std::cos( 31.*z - 0.02*tnr ) + comp*10. );
}

inline void fillTrace( SeisTrc& trc, int lnr, int tnr )
{
    for ( int ic=0; ic<trc.nrComponents(); ic++ )
	for ( int is=0; is<trc.size(); is++ )
	    trc.set( is, sampleValue(lnr,tnr,ic,trc.samplePos(is)), ic );
}

// A straight line of trace numbers first..last (step 1) from 'start'
// along the azimuth (degrees from east) at 'spacing' per trace.
inline Survey::Geometry2D* straightLine( const char* nm, int first, int last,
			const Coord& start, double azim, double spacing )
{
    auto* g = new Survey::Geometry2D( nm );
    const double a = azim * M_PI / 180.;
    for ( int nr=first; nr<=last; nr++ )
	g->add( nr, Coord( start.x + (nr-first)*spacing*std::cos(a),
			   start.y + (nr-first)*spacing*std::sin(a) ) );
    return g;
}

}
