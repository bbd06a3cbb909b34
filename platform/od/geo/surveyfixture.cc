/*
 * Creates a survey and makes it current, and builds the transform from inline and crossline
 * numbers to XY for a rotated grid.
 */
#include "surveyfixture.h"
#include <cmath>

bool Survey::createAndSetSurvey( const char* dataroot, const char* survdirnm,
				 const SurveyInfo& si, BufferString& err )
{
    return IOMan::createSurvey( dataroot, survdirnm, si, err )
	&& IOM().setSurvey( dataroot, survdirnm, err );
}

Pos::IdxPair2Coord Survey::makeTransform( const Coord& origin,
		const BinID& ob, double azimuth, double inlsz, double crlsz )
{
    const double a = azimuth * M_PI / 180.;
    // Inline numbers grow along (cos a, sin a); crosslines at +90 degrees.
    Pos::IdxPair2Coord::DirTransform x, y;
    x.b = inlsz * std::cos(a);	x.c = -crlsz * std::sin(a);
    y.b = inlsz * std::sin(a);	y.c = crlsz * std::cos(a);
    // Chosen so that ob lands on origin: a takes away what b and c add there.
    x.a = origin.x - x.b*ob.inl() - x.c*ob.crl();
    y.a = origin.y - y.b*ob.inl() - y.c*ob.crl();
    return Pos::IdxPair2Coord( x, y );
}
