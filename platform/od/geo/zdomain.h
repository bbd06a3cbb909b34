#pragma once
// Z domain of a survey: time in seconds (shown in ms), or depth in metres or
// feet.

#include "geommod.h"
#include "uistring.h"

namespace ZDomain
{
class mExpGeo Def
{
public:
    enum Kind		{ Time, DepthMeter, DepthFeet };
			Def( Kind k=Time ) : kind_(k)	{}
    bool		isTime() const		{ return kind_ == Time; }
    bool		isDepth() const		{ return kind_ != Time; }
    bool		isDepthFeet() const	{ return kind_ == DepthFeet; }
    Kind		kind() const		{ return kind_; }
    // Display factor: 1000 in time (ms), 1 in depth.
    int			userFactor() const	{ return isTime() ? 1000 : 1; }
    const char*		unitStr( bool withparens=false ) const;
    uiString		uiUnitStr( bool withparens=false ) const
			{ return uiString( unitStr(withparens) ); }
    uiString		getRange() const
			{ return uiString( isTime() ? "Time range" : "Depth range" ); }
    const char*		key() const	{ return isTime() ? "TWT" : "Depth"; }
    bool		operator==( const Def& o ) const { return kind_==o.kind_; }
protected:
    Kind		kind_;
};

mGlobal(Geo) const Def& Time();
mGlobal(Geo) const Def& DepthMeter();
mGlobal(Geo) const Def& DepthFeet();
}
