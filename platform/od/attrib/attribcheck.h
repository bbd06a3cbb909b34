#pragma once
// Value checks the attributes' own checkers (Desc::setValueChecker) share:
// limits that come from the survey (step-outs the survey can hold, gates
// the traces can hold) and ranges of meaning that no editor limit gives.
// Each names the attribute, the parameter, the value and what is allowed
// (Desc::badValueMsg). Undefined values (the default is used) pass.

#include "attribdesc.h"
#include "numtext.h"
#include "survinfo.h"
#include <cmath>

namespace Attrib
{
namespace Checks
{

// The survey's traces, inline and crossline, either way from any trace.
inline BinID surveyStepoutLimit()
{
    const TrcKeySampling hs = SI().sampling( false ).hsamp_;
    return BinID( std::max(hs.nrLines()-1,0), std::max(hs.nrTrcs()-1,0) );
}

// The length of the survey's traces in display units (ms in time).
inline float traceLength()
{
    const StepInterval<float> zrg = SI().zRange( false );
    return std::fabs( zrg.stop - zrg.start )
	 * float( SI().zDomain().userFactor() );
}

// The number of sample intervals of the survey's traces.
inline int traceSamples()
{
    const StepInterval<float> zrg = SI().zRange( false );
    return zrg.step > 0.f ? int( std::lround(std::fabs(zrg.stop-zrg.start)
					     / zrg.step) ) : 0;
}

inline BufferString numStr( double v )
{ return BufferString( OD::numText(float(v)) ); }

// Value idx of key within lo..hi (both included).
inline bool within( const Desc& desc, const char* key, int idx,
		    double lo, double hi, uiString& err )
{
    const ValParam* par = desc.getValParam( key );
    if ( !par || !par->isEnabled() || par->isUdf(idx) )
	return true;
    const double v = par->getDValue( idx );
    if ( v >= lo && v <= hi )
	return true;
    err = desc.badValueMsg( key, numStr(v).buf(),
			    BufferString(numStr(lo)," to ",numStr(hi)).buf() );
    return false;
}

inline bool atLeast( const Desc& desc, const char* key, int idx, double lo,
		     uiString& err )
{
    const ValParam* par = desc.getValParam( key );
    if ( !par || !par->isEnabled() || par->isUdf(idx) )
	return true;
    const double v = par->getDValue( idx );
    if ( v >= lo )
	return true;
    err = desc.badValueMsg( key, numStr(v).buf(),
			    BufferString("at least ",numStr(lo)).buf() );
    return false;
}

// A step-out (inline, crossline traces) the survey can hold; on 2D only
// the crossline (trace) part counts, and is not limited by the 3D grid.
inline bool stepoutInSurvey( const Desc& desc, const char* key, uiString& err )
{
    const ValParam* par = desc.getValParam( key );
    if ( !par || !par->isEnabled() )
	return true;
    if ( desc.is2D() )
	return within( desc, key, 1, 0, 1e6, err );
    const BinID lim = surveyStepoutLimit();
    for ( int idx=0; idx<2; idx++ )
    {
	if ( par->isUdf(idx) )
	    continue;
	const double v = par->getDValue( idx );
	const int maxv = idx ? lim.crl() : lim.inl();
	if ( v >= 0 && v <= maxv )
	    continue;
	err = desc.badValueMsg( key,
		BufferString(numStr(v),idx ? " (crossline)" : " (inline)").buf(),
		BufferString("0 to ",maxv,idx ? " crosslines" : " inlines")
		    .add( " (what the survey holds)" ).buf() );
	return false;
    }
    return true;
}

// Both ends of a gate within the length of the survey's traces: in display
// units (a Z gate) or in samples (a sample gate).
inline bool gateInTrace( const Desc& desc, const char* key, bool insamples,
			 uiString& err )
{
    const ValParam* par = desc.getValParam( key );
    if ( !par || !par->isEnabled() )
	return true;
    const double lim = insamples ? double( traceSamples() )
				 : double( traceLength() );
    for ( int idx=0; idx<2; idx++ )
    {
	if ( par->isUdf(idx) )
	    continue;
	const double v = par->getDValue( idx );
	if ( v >= -lim && v <= lim )
	    continue;
	BufferString allowed( numStr(-lim), " to ", numStr(lim) );
	allowed.add( " " ).add( insamples ? "samples"
					  : SI().zDomain().unitStr() )
	       .add( " (the length of the survey's traces)" );
	err = desc.badValueMsg( key, numStr(v).buf(), allowed.buf() );
	return false;
    }
    return true;
}

} // namespace Checks
} // namespace Attrib
