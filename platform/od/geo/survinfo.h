#pragma once
// The current survey: grid, XY transform, Z sampling and domain, CRS.
// Stored as the IOPar file ".survey" in the survey's folder.

#include "crs.h"
#include "trckeysampling.h"
#include "zdomain.h"

class mExpGeo SurveyInfo
{
public:
    enum SurvType	{ Only3D, Both2DAnd3D, Only2D };

			SurveyInfo();

    const BufferString&	name() const		{ return name_; }
    void		setName( const char* nm ) { name_ = nm; }
    // The survey's folder name below the data root.
    const BufferString&	getDirName() const	{ return dirname_; }
    void		setDirName( const char* d ) { dirname_ = d; }

    bool		has2D() const	{ return survtype_ != Only3D; }
    bool		has3D() const	{ return survtype_ != Only2D; }
    SurvType		survDataType() const	{ return survtype_; }
    void		setSurvDataType( SurvType t )	{ survtype_ = t; }

    StepInterval<int>	inlRange( bool work=false ) const
			{ return work ? wrkinlrg_ : inlrg_; }
    StepInterval<int>	crlRange( bool work=false ) const
			{ return work ? wrkcrlrg_ : crlrg_; }
    int			inlStep() const		{ return inlrg_.step; }
    int			crlStep() const		{ return crlrg_.step; }
    StepInterval<float>	zRange( bool work=false ) const
			{ return work ? wrkzrg_ : zrg_; }
    float		zStep() const		{ return zrg_.step; }
    TrcKeyZSampling	sampling(bool work) const;
    void		setRanges(const StepInterval<int>& inl,
				  const StepInterval<int>& crl,
				  const StepInterval<float>& z);
    void		setWorkRanges(const StepInterval<int>& inl,
				      const StepInterval<int>& crl,
				      const StepInterval<float>& z);

    const ZDomain::Def&	zDomain() const;
    bool		zIsTime() const	{ return zdomain_ == ZDomain::Def::Time; }
    bool		zInMeter() const
			{ return zdomain_ == ZDomain::Def::DepthMeter; }
    bool		zInFeet() const
			{ return zdomain_ == ZDomain::Def::DepthFeet; }
    void		setZDomain( ZDomain::Def::Kind k )	{ zdomain_ = k; }
    bool		xyInFeet() const	{ return xyinfeet_; }
    void		setXYInFeet( bool yn )	{ xyinfeet_ = yn; }
    const char*		getXYUnitString( bool withparens=true ) const
			{ return xyinfeet_ ? (withparens ? "(ft)" : "ft")
					   : (withparens ? "(m)" : "m"); }
    uiString		getUiXYUnitString( bool abbr=true,
					   bool withparens=true ) const
			{ return uiString( abbr ? getXYUnitString(withparens)
				: (xyinfeet_ ? "feet" : "meter") ); }

    const Pos::IdxPair2Coord& binID2Coord() const	{ return b2c_; }
    void		setTransform( const Pos::IdxPair2Coord& t ) { b2c_ = t; }
    Coord		transform( const BinID& b ) const
			{ return b2c_.transform( b ); }
    // Nearest bin on the survey grid (snapped to the steps).
    BinID		transform(const Coord&) const;
    BinID		transformBack( const Coord& c ) const
			{ return transform( c ); }
    // Per component: -1 down, 0 nearest, +1 up onto start + k*step.
    void		snap(BinID&,const BinID& rounding=BinID(0,0)) const;
    // Onto a multiple of the survey step, never below one step.
    void		snapStep(BinID& step,
				 const BinID& rounding=BinID(0,0)) const;
    float		snapZ(float z,int dir=0) const;
    // XY distance between adjacent inlines (crosslines) one survey step
    // apart.
    double		inlDistance() const;
    double		crlDistance() const;
    bool		includes( const BinID& b ) const
			{ return sampling(false).hsamp_.includes( b ); }

    const Coords::CoordSystem* getCoordSystem() const	{ return crs_; }
    void		setCoordSystem( const Coords::CoordSystem* c )
			{ crs_ = c; crscode_.setEmpty(); }
    // The CRS for messages: its summary, the code the survey file gives
    // when no CRS is known by it, or empty.
    BufferString	crsDescription() const;

    void		fillPar(IOPar&) const;
    bool		usePar(const IOPar&,BufferString& errmsg);
    // The ".survey" file in the folder.
    bool		write(const char* survdir,BufferString& errmsg) const;
    bool		read(const char* survdir,BufferString& errmsg);
    static const char*	sKeySurvFile()	{ return ".survey"; }

protected:
    BufferString	name_ = "Survey";
    BufferString	dirname_;
    SurvType		survtype_ = Only3D;
    StepInterval<int>	inlrg_, crlrg_, wrkinlrg_, wrkcrlrg_;
    StepInterval<float>	zrg_, wrkzrg_;
    ZDomain::Def::Kind	zdomain_ = ZDomain::Def::Time;
    bool		xyinfeet_ = false;
    Pos::IdxPair2Coord	b2c_;
    const Coords::CoordSystem* crs_ = nullptr;
    BufferString	crscode_;	// as read, when no CRS has it
};

// The current survey. Change it through IOM().setSurvey() (or, in tests,
// SurveyInfo::setCurrent), which raises the survey-change notification.
mGlobal(Geo) const SurveyInfo& SI();
namespace Survey
{
    mGlobal(Geo) void setCurrentInfo(const SurveyInfo&);
}
