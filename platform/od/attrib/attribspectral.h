#pragma once
// The output rule of the spectral attributes: one output per frequency step
// below the survey's Nyquist frequency, output j being the frequency
// (j+1) x step, named "frequency = <f> Hz" (time) or "... cycles/m" and
// "... cycles/ft" (depth, where the frequency is per metre or foot); and the
// survey-dependent default gate of five Z steps on either side. With it the
// base of the providers that read one input trace and compute all their
// outputs together, and the gate parameter of the gated ones.

#include "attribprovider.h"
#include "attribparam.h"
#include "bufstringset.h"
#include "numtext.h"
#include "survinfo.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <string>

namespace Attrib
{
namespace SpectralOutputs
{

// Far beyond any useful number of frequencies; keeps a stray step from
// asking for millions of outputs.
const int cMaxNrOutputs = 10000;

inline float floatValue( const Desc& desc, const char* key, int idx=0 )
{
    const ValParam* par = desc.getValParam( key );
    if ( !par )
	return mUdf(float);
    return par->isUdf(idx) ? par->getDefaultfValue(idx)
			   : par->getFValue(idx);
}

inline int intValue( const Desc& desc, const char* key )
{
    const ValParam* par = desc.getValParam( key );
    if ( !par )
	return mUdf(int);
    return par->isUdf() ? par->getDefaultIntValue() : par->getIntValue();
}

inline bool isUsableStep( float step )
{ return step > 0.f && std::isfinite(step) && !mIsUdf(step); }

// The step that sets the number of outputs: the parameter's, or its default
// when that is not a positive number.
inline float countingStep( const Desc& desc, const char* stepkey )
{
    float step = floatValue( desc, stepkey );
    if ( isUsableStep(step) )
	return step;
    const ValParam* par = desc.getValParam( stepkey );
    step = par ? par->getDefaultfValue() : mUdf(float);
    return isUsableStep(step) ? step : 5.f;
}

// truncation of 0.5 / zstep / step, in single precision, within limits.
inline int nrFrequencies( float zstep, float step )
{
    if ( !(zstep > 0.f) || !isUsableStep(step) )
	return 0;
    const float nr = 0.5f / zstep / step;
    if ( !std::isfinite(nr) || nr >= float(cMaxNrOutputs) )
	return cMaxNrOutputs;
    return nr > 0.f ? int( nr ) : 0;
}

inline void setNrOutputs( Desc& desc, const char* stepkey )
{
    desc.setNrOutputs( 7, nrFrequencies(SI().zStep(),
					countingStep(desc,stepkey)) );
}

// Five survey Z steps either way, in display units. A step of less than one
// display unit (0.5 ms, say) is used as it is: rounded down it would make
// the gate empty.
inline void setDefaultGate( Desc& desc, const char* gatekey )
{
    ValParam* par = desc.getValParam( gatekey );
    if ( !par )
	return;
    float v = SI().zStep() * float( SI().zDomain().userFactor() );
    if ( v >= 1.f )
	v = std::floor( v );
    par->setDefaultValue( Interval<float>(-5.f*v,5.f*v) );
}

// Six significant digits, locale-free: 3 x 0.1 reads "0.3".
inline std::string frequencyText( float f )
{
    char buf[64];
    const auto res = std::to_chars( buf, buf+sizeof(buf), f,
				    std::chars_format::general, 6 );
    return res.ec == std::errc() ? std::string( buf, res.ptr )
				 : OD::numText( f );
}

inline const char* unitText( bool zistime )
{
    return zistime ? " Hz" : ( SI().zInFeet() ? " cycles/ft" : " cycles/m" );
}

// A frequency step given: above 0 and leaving at least one output below
// the survey's Nyquist frequency. Undefined passes (the default is used).
inline bool checkStep( const Desc& desc, const char* stepkey, uiString& err )
{
    const ValParam* par = desc.getValParam( stepkey );
    if ( !par || !par->isEnabled() || par->isUdf() )
	return true;
    const float step = par->getFValue();
    if ( isUsableStep(step) && nrFrequencies(SI().zStep(),step) >= 1 )
	return true;
    const float nyquist = 0.5f / SI().zStep();
    const BufferString allowed( "above 0 and at most ",
	frequencyText(nyquist).c_str(), unitText(SI().zIsTime()) );
    err = desc.badValueMsg( stepkey, OD::numText(par->getDValue()).c_str(),
	BufferString(allowed," (the Nyquist frequency)").buf() );
    return false;
}

// Exactly one name per output.
inline void getCompNames( BufferStringSet& nms, int nrout, float step,
			  bool zistime )
{
    nms.setEmpty();
    const char* unit = unitText( zistime );
    for ( int out=0; out<nrout; out++ )
	nms.add( BufferString("frequency = ",
			      frequencyText(float(out+1)*step).c_str(),unit) );
}

// The gate's limits, in display units.
const float cMaxGate = 10000.f;

// A gate parameter within the limits, -20 to 20 by default.
inline void addGateParam( Desc& desc, const char* gatekey )
{
    ZGateParam* gate = new ZGateParam( gatekey );
    gate->setLimits( StepInterval<float>(-cMaxGate,cMaxGate,1.f) );
    gate->setDefaultValue( Interval<float>(-20.f,20.f) );
    desc.addParam( gate );
}

// The gate of the description: the default when an end is undefined, the
// ends in increasing order (a reversed gate would make a window width
// negative).
inline Interval<float> gateValue( const Desc& desc, const char* gatekey )
{
    const ValParam* par = desc.getValParam( gatekey );
    if ( !par )
	return Interval<float>( mUdf(float), mUdf(float) );
    Interval<float> gate( par->getFValue(0), par->getFValue(1) );
    if ( par->isUdf(0) || par->isUdf(1) )
	gate = par->getDefaultGateValue();
    if ( gate.start > gate.stop )
	std::swap( gate.start, gate.stop );
    return gate;
}

inline bool isUsableGate( const Interval<float>& gate )
{
    return !mIsUdf(gate.start) && !mIsUdf(gate.stop)
	&& std::isfinite(gate.start) && std::isfinite(gate.stop)
	&& std::fabs(gate.start) <= cMaxGate
	&& std::fabs(gate.stop) <= cMaxGate;
}

// "<where> - the gate must lie within -10000 and 10000"
inline uiString gateLimitsMsg( const char* where )
{
    return uiString( BufferString(where," - the gate must lie within -",
				  int(cMaxGate)," and ",int(cMaxGate)) );
}

} // namespace SpectralOutputs


/*!\brief A provider of one input trace that computes all its outputs in
  one go: it asks for all of them, and keeps the input holder of the
  position. */

class mExpAttrib SpectralProvider : public Provider
{
public:
    bool		prepPriorToOutputSetup() override;
    bool		getInputData(const BinID&,int zintv) override;

    bool		areAllOutputsEnabled() const;

protected:
			SpectralProvider(Desc&);
			~SpectralProvider();

    const DataHolder*	inputdata_	= nullptr;
    int			dataidx_	= -1;
};

} // namespace Attrib
