#pragma once
// Wells: information, track (positions with along-hole depth) and markers.
// Depths are kept as given; no unit conversion happens here.

#include "callback.h"
#include "color.h"
#include "coord.h"
#include "geommod.h"
#include "multiid.h"
#include "ranges.h"
#include "refcount.h"
#include "typeset.h"
#include "uistring.h"
#include <vector>

class IOObj;

// Names and values of an enumeration.
class mExpGeo EnumDef
{
public:
			EnumDef( const char* nm, const BufferStringSet& keys,
				 const TypeSet<int>& values )
			    : name_(nm), keys_(keys), values_(values)	{}
    const char*		name() const		{ return name_.buf(); }
    int			size() const		{ return keys_.size(); }
    // Index of the value, -1 when it is not one of them.
    int			indexOf( int value ) const
			{ return values_.indexOf( value ); }
    int			indexOf( const char* key ) const
			{ return keys_.indexOf( key ); }
    const char*		getKey( int idx ) const
			{ return keys_.validIdx(idx) ? keys_.get(idx).buf()
						      : nullptr; }
    int			getValue( int idx ) const
			{ return values_.validIdx(idx) ? values_[idx]
						       : mUdf(int); }
protected:
    BufferString	name_;
    BufferStringSet	keys_;
    TypeSet<int>	values_;
};

namespace OD
{
    enum WellType	{ UnknownWell=0, OilWell, GasWell, OilGasWell,
			  DryHole, PluggedOilWell, PluggedGasWell,
			  PluggedOilGasWell, PermittedLocation,
			  CanceledLocation, InjectionDisposalWell };
    mGlobal(Geo) const EnumDef& WellTypeDef();
}


namespace Well
{

class mExpGeo Info
{
public:
    BufferString	uwid_;		// unique well identifier
    Coord		surfacecoord_;
    OD::WellType	welltype_ = OD::UnknownWell;
    BufferString	oper_;
    BufferString	field_;
    float		replvel_ = 2000.f;
    float		groundelev_ = mUdf(float);

    const Coord&	surfaceCoord() const	{ return surfacecoord_; }
    const BufferString&	UWI() const		{ return uwid_; }
    OD::WellType	wellType() const	{ return welltype_; }
};


// Track points in order of increasing along-hole depth (dah).
class mExpGeo Track
{
public:
    int			size() const		{ return pos_.size(); }
    bool		isEmpty() const		{ return pos_.isEmpty(); }
    const Coord3&	pos( int i ) const	{ return pos_[i]; }
    float		dah( int i ) const	{ return dah_[i]; }
    // dah undefined: the previous dah plus the 3D distance to the previous
    // point (0 for the first). False when dah would decrease.
    bool		addPoint(const Coord3&,float dah=mUdf(float));
    void		setEmpty()	{ pos_.erase(); dah_.erase(); }
    Interval<float>	dahRange() const;
    // Linear along hole between the points around dah; undefined outside
    // the track.
    Coord3		getPos(float dah) const;
    const TypeSet<Coord3>& getAllPos() const	{ return pos_; }
    const TypeSet<float>& getAllDah() const	{ return dah_; }

protected:
    TypeSet<Coord3>	pos_;
    TypeSet<float>	dah_;
};


class mExpGeo Marker
{
public:
			Marker( const char* nm=nullptr, float dah=0,
				const OD::Color& c=OD::Color::Black() )
			    : name_(nm), dah_(dah), color_(c)	{}
    const BufferString&	name() const		{ return name_; }
    float		dah() const		{ return dah_; }
    void		setDah( float d )	{ dah_ = d; }
    const OD::Color&	color() const		{ return color_; }
protected:
    BufferString	name_;
    float		dah_;
    OD::Color		color_;
};


class mExpGeo MarkerSet
{
public:
    int			size() const	{ return int(markers_.size()); }
    bool		isEmpty() const	{ return markers_.empty(); }
    const Marker&	get( int i ) const	{ return markers_[i]; }
    const Marker&	operator[]( int i ) const { return markers_[i]; }
    void		add( const Marker& m )	{ markers_.push_back( m ); }
    int			indexOf(const char* nm) const;
    void		setEmpty()	{ markers_.clear(); }
protected:
    std::vector<Marker>	markers_;
};


class mExpGeo Data : public RefCount::Referenced, public CallBacker
{
public:
			Data( const char* nm=nullptr ) : name_(nm)	{}
    const BufferString&	name() const		{ return name_; }
    void		setName( const char* nm ) { name_ = nm; }
    const MultiID&	multiID() const		{ return mid_; }
    void		setMultiID( const MultiID& k ) { mid_ = k; }

    Info&		info()			{ return info_; }
    const Info&		info() const		{ return info_; }
    Track&		track()			{ return track_; }
    const Track&	track() const		{ return track_; }
    MarkerSet&		markers()		{ return markers_; }
    const MarkerSet&	markers() const		{ return markers_; }

protected:
			~Data()			{}
    BufferString	name_;
    MultiID		mid_;
    Info		info_;
    Track		track_;
    MarkerSet		markers_;
    friend class	Reader;
};


enum SubObjType		{ Inf=1, Trck=2, Mrkrs=4, All=7 };

class mExpGeo LoadReqs
{
public:
			LoadReqs( bool all=true ) : reqs_(all ? All : 0) {}
			LoadReqs( SubObjType a ) : reqs_(a)	{}
			LoadReqs( SubObjType a, SubObjType b )
			    : reqs_(a|b)			{}
			LoadReqs( SubObjType a, SubObjType b, SubObjType c )
			    : reqs_(a|b|c)			{}
    LoadReqs&		add( SubObjType t )	{ reqs_ |= t; return *this; }
    bool		includes( SubObjType t ) const { return reqs_ & t; }
protected:
    int			reqs_;
};


class mExpGeo Reader
{ mODTextTranslationClass(Reader)
public:
    // The failure text names the well and the file.
    static bool		get(const IOObj&,Data&,uiString& err);
};


class mExpGeo Writer
{ mODTextTranslationClass(Writer)
public:
    // Temp file, then renamed over the old one.
    static bool		put(const IOObj&,const Data&,uiString& err);
};


// Keeps the wells read, by key. Cleared on survey change.
class mExpGeo Man : public CallBacker
{
public:
			Man();
			~Man();
    // The well, read when not yet kept; null on failure (errMsg()).
    Data*		get(const MultiID&,const LoadReqs& =LoadReqs());
    bool		isLoaded(const MultiID&) const;
    // Forgets the kept well (after it was rewritten).
    void		removeObject(const MultiID&);
    void		cleanup();
    const uiString&	errMsg() const		{ return errmsg_; }

protected:
    ObjectSet<Data>	wells_;
    uiString		errmsg_;
    void		surveyChangedCB(CallBacker*);
};

mGlobal(Geo) Man& MGR();

} // namespace Well
