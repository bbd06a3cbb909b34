/*
 * Keeps the one current survey and converts between bins, XY coordinates, Z samples and the stored
 * survey parameters. The survey ranges define the grid that positions and steps snap to, while the
 * work ranges are a second set that starts out equal to them. Reading runs from file to parameter
 * set to a checked temporary object, and the target changes only once everything has passed.
 * Writing goes the opposite way with the same keys. An unresolved CRS code travels along as text,
 * so loading and saving does not lose it.
 */
#include "survinfo.h"
#include "file.h"
#include "filepath.h"
#include <cmath>
#include <mutex>

// Being local to the function, the object is constructed on first use, so static initialisers in
// other sources can call SI() without depending on link order.
static SurveyInfo& curSI()
{ static SurveyInfo si; return si; }

const SurveyInfo& SI()	{ return curSI(); }
// Overwrites the shared object in place, so references obtained earlier from SI() show the new
// survey. It raises no notification itself.
void Survey::setCurrentInfo( const SurveyInfo& si )	{ curSI() = si; }

SurveyInfo::SurveyInfo()
    : inlrg_(1,100,1), crlrg_(1,100,1), zrg_(0.f,2.f,0.004f)
{
    wrkinlrg_ = inlrg_; wrkcrlrg_ = crlrg_; wrkzrg_ = zrg_;
    Pos::IdxPair2Coord::DirTransform x, y;
    // The starting transform puts bin (0,0) at the XY origin with 25 XY units per inline and
    // crossline number, so bin (2,3) maps to (50,75). It is invertible, which the way back from XY
    // needs.
    x.a = 0; x.b = 25; x.c = 0;
    y.a = 0; y.b = 0; y.c = 25;
    b2c_ = Pos::IdxPair2Coord( x, y );
}

TrcKeyZSampling SurveyInfo::sampling( bool work ) const
{
    const StepInterval<int> ir = inlRange( work ), cr = crlRange( work );
    const TrcKeySampling hs( BinID(ir.start,cr.start), BinID(ir.stop,cr.stop),
			     BinID(ir.step,cr.step) );
    return TrcKeyZSampling( hs, zRange(work) );
}

void SurveyInfo::setRanges( const StepInterval<int>& inl,
			    const StepInterval<int>& crl,
			    const StepInterval<float>& z )
{
    inlrg_ = inl; crlrg_ = crl; zrg_ = z;
    // Work ranges are reset as well, so a narrower work area has to be set after this call, not
    // before.
    setWorkRanges( inl, crl, z );
}

void SurveyInfo::setWorkRanges( const StepInterval<int>& inl,
				const StepInterval<int>& crl,
				const StepInterval<float>& z )
{ wrkinlrg_ = inl; wrkcrlrg_ = crl; wrkzrg_ = z; }

const ZDomain::Def& SurveyInfo::zDomain() const
{
    return zdomain_ == ZDomain::Def::Time ? ZDomain::Time()
	 : zdomain_ == ZDomain::Def::DepthMeter ? ZDomain::DepthMeter()
					        : ZDomain::DepthFeet();
}

// Rounds the index (v-start)/step instead of v itself, so results stay on the grid through start.
// With start 100 and step 5, v=107 has index 1.4: nearest and down give 105, up gives 110. The
// result is not clamped to the end of the range.
static int snapComp( int v, int start, int step, int dir )
{
    if ( step == 0 ) return v;
    // Widened before subtracting, because the difference of two ints can exceed an int.
    const double f = double(od_int64(v) - start) / step;
    const double k = dir < 0 ? std::floor(f) : dir > 0 ? std::ceil(f)
			     : double(mNINT64(f));
    return start + int(k) * step;
}

// Unlike snap(), this starts from fractional bin numbers. With start 0 and step 4, a position of
// 1.6 has index 0.4 and goes to 0; rounding it to 2 first would make the index 0.5, a tie that
// could end at 4. Positions outside the survey yield bins outside its ranges.
BinID SurveyInfo::transform( const Coord& c ) const
{
    const Geom::Point2D<double> f = b2c_.transformBackNoSnap( c );
    if ( !f.isDefined() ) return BinID::udf();
    // Snap the fractional position once, not a rounded one again.
    auto nearest = []( double v, int start, int step )
    { return step ? start + int(mNINT64((v-start)/step))*step : mNINT32(v); };
    return BinID( nearest(f.x,inlrg_.start,inlrg_.step),
		  nearest(f.y,crlrg_.start,crlrg_.step) );
}

void SurveyInfo::snap( BinID& b, const BinID& rounding ) const
{
    b.inl() = snapComp( b.inl(), inlrg_.start, inlrg_.step, rounding.inl() );
    b.crl() = snapComp( b.crl(), crlrg_.start, crlrg_.step, rounding.crl() );
}

// Rounding works on the magnitude and the sign is put back afterwards, so "down" means towards
// zero. With survey step 4, a step of -6 gives 1.5 steps: down yields -4, up yields -8.
void SurveyInfo::snapStep( BinID& step, const BinID& rounding ) const
{
    auto snapone = []( int s, int survstep, int dir )
    {
	if ( survstep == 0 ) return s;
	const bool neg = s < 0;
	const double f = double(std::abs(s)) / survstep;
	double k = dir < 0 ? std::floor(f) : dir > 0 ? std::ceil(f)
			   : double(mNINT64(f));
	// Keeps the result from becoming a zero step: 1 rounded down against survey step 4 gives 4,
	// not 0.
	if ( k < 1 ) k = 1;
	const int res = int(k) * survstep;
	return neg ? -res : res;
    };
    step.inl() = snapone( step.inl(), std::abs(inlrg_.step), rounding.inl() );
    step.crl() = snapone( step.crl(), std::abs(crlrg_.step), rounding.crl() );
}

float SurveyInfo::snapZ( float z, int dir ) const
{ return zrg_.snap( z, dir ); }

// Measures between two transformed bins, so the constant part of the transform cancels and a
// rotated grid is handled too. With the default transform and step 1 this is 25.
double SurveyInfo::inlDistance() const
{
    const Coord c0 = transform( BinID(0,0) );
    const Coord c1 = transform( BinID(inlrg_.step,0) );
    return c0.distTo( c1 );
}

double SurveyInfo::crlDistance() const
{
    const Coord c0 = transform( BinID(0,0) );
    const Coord c1 = transform( BinID(0,crlrg_.step) );
    return c0.distTo( c1 );
}

// The keys and the texts for survey type and Z domain must stay identical to those usePar()
// compares with, or saved surveys will be refused or lose settings.
void SurveyInfo::fillPar( IOPar& iop ) const
{
    iop.set( "Name", name_ );
    iop.set( "Survey type", survtype_==Only3D ? "3D"
			  : survtype_==Only2D ? "2D" : "2D and 3D" );
    iop.set( "In-line range", inlrg_ );
    iop.set( "Cross-line range", crlrg_ );
    iop.set( "Z range", zrg_ );
    iop.set( "Work In-line range", wrkinlrg_ );
    iop.set( "Work Cross-line range", wrkcrlrg_ );
    iop.set( "Work Z range", wrkzrg_ );
    iop.set( "Z domain", zdomain_==ZDomain::Def::Time ? "Time"
		       : zdomain_==ZDomain::Def::DepthMeter ? "Depth meter"
							    : "Depth feet" );
    iop.setYN( "XY in feet", xyinfeet_ );
    const auto& xt = b2c_.getTransform( true );
    const auto& yt = b2c_.getTransform( false );
    iop.set( "Transform X", xt.a, xt.b, xt.c );
    iop.set( "Transform Y", yt.a, yt.b, yt.c );
    if ( crs_ && crs_->getProjection() )
	iop.set( "CRS", crs_->getProjection()->authCode().toString() );
    else if ( !crscode_.isEmpty() )
	iop.set( "CRS", crscode_ );	// kept for where it is known
}

// Limits that no real survey reaches and that keep sample and trace counts
// far from overflowing.
static const od_int64 cMaxPerAxis = 10000000;
// Also keeps trace number arithmetic within an int: two numbers at opposite limits differ by 2e9,
// just below the int maximum of 2147483647.
static const double cMaxCoordNr = 1e9;

// Descending ranges and negative steps pass, since the count uses magnitudes.
static bool checkRange( const StepInterval<int>& rg, const char* nm,
			BufferString& err )
{
    if ( mIsUdf(rg.start) || mIsUdf(rg.stop) || mIsUdf(rg.step)
      || std::abs(double(rg.start)) > cMaxCoordNr
      || std::abs(double(rg.stop)) > cMaxCoordNr )
    {
	err = BufferString( nm, " ", rg.start, "-" ).add( rg.stop )
		.add( " lies outside the numbers a survey uses" );
	return false;
    }
    // Must come before the division below.
    if ( rg.step == 0 )
	{ err = "survey steps must not be zero"; return false; }
    // Counts both ends: 100 to 200 with step 5 gives 100/5 + 1 = 21 positions.
    const od_int64 nr = std::abs( od_int64(rg.stop) - rg.start )
		      / std::abs( od_int64(rg.step) ) + 1;
    if ( nr > cMaxPerAxis )
    {
	err = BufferString( nm, " ", rg.start, "-" ).add( rg.stop )
		.add( " step " ).add( rg.step ).add( " holds " ).add( nr )
		.add( " positions, more than " ).add( cMaxPerAxis );
	return false;
    }
    return true;
}

static bool checkZRange( const StepInterval<float>& rg, const char* nm,
			 BufferString& err )
{
    if ( !std::isfinite(rg.start) || !std::isfinite(rg.stop)
      || !std::isfinite(rg.step) || mIsUdf(rg.start) || mIsUdf(rg.stop) )
	{ err = BufferString( nm, " is not a range of numbers" ); return false; }
    // Stricter than for trace numbers: a negative Z step is refused too.
    if ( !(rg.step > 0) )
	{ err = "survey steps must not be zero"; return false; }
    // Stays in double until compared, as a tiny step can give a count too large for an integer.
    // The default 0 to 2 with step 0.004 gives about 501.
    const double nr = std::abs( double(rg.stop) - rg.start ) / rg.step + 1;
    if ( nr > double(cMaxPerAxis) )
    {
	err = BufferString( nm, " " ).add( toString(rg.start) ).add( "-" )
		.add( toString(rg.stop) ).add( " step " )
		.add( toString(rg.step) ).add( " holds more than " )
		.add( cMaxPerAxis ).add( " samples" );
	return false;
    }
    return true;
}

// Everything is collected in a fresh object, so a failure at any check leaves this survey as it
// was. Ranges and transform are required; a missing survey type means 3D and a missing Z domain
// means time.
bool SurveyInfo::usePar( const IOPar& iop, BufferString& err )
{
    SurveyInfo si;
    iop.get( "Name", si.name_ );
    const BufferString type = iop.find( "Survey type" );
    if ( !type.isEmpty() && type != "2D" && type != "3D" && type != "2D and 3D" )
	{ err = BufferString( "unknown survey type '", type, "'" ); return false; }
    si.survtype_ = type=="2D" ? Only2D : type=="2D and 3D" ? Both2DAnd3D : Only3D;
    if ( !iop.get("In-line range",si.inlrg_) || !iop.get("Cross-line range",si.crlrg_)
      || !iop.get("Z range",si.zrg_) )
	{ err = "survey ranges missing or damaged"; return false; }
    if ( !checkRange(si.inlrg_,"In-line range",err)
      || !checkRange(si.crlrg_,"Cross-line range",err)
      || !checkZRange(si.zrg_,"Z range",err) )
	return false;
    // Preset from the survey ranges, for parameter sets without work ranges. They are checked
    // again below because the set may replace them.
    si.wrkinlrg_ = si.inlrg_; si.wrkcrlrg_ = si.crlrg_; si.wrkzrg_ = si.zrg_;
    iop.get( "Work In-line range", si.wrkinlrg_ );
    iop.get( "Work Cross-line range", si.wrkcrlrg_ );
    iop.get( "Work Z range", si.wrkzrg_ );
    if ( !checkRange(si.wrkinlrg_,"Work In-line range",err)
      || !checkRange(si.wrkcrlrg_,"Work Cross-line range",err)
      || !checkZRange(si.wrkzrg_,"Work Z range",err) )
	return false;
    const BufferString zdom = iop.find( "Z domain" );
    if ( !zdom.isEmpty() && zdom != "Time" && zdom != "Depth meter"
      && zdom != "Depth feet" )
	{ err = BufferString( "unknown Z domain '", zdom, "'" ); return false; }
    si.zdomain_ = zdom=="Depth meter" ? ZDomain::Def::DepthMeter
		: zdom=="Depth feet" ? ZDomain::Def::DepthFeet : ZDomain::Def::Time;
    iop.getYN( "XY in feet", si.xyinfeet_ );
    Pos::IdxPair2Coord::DirTransform xt, yt;
    if ( !iop.get("Transform X",xt.a,xt.b,xt.c)
      || !iop.get("Transform Y",yt.a,yt.b,yt.c) )
	{ err = "coordinate transform missing or damaged"; return false; }
    for ( const double v : { xt.a, xt.b, xt.c, yt.a, yt.b, yt.c } )
	if ( !std::isfinite(v) || std::abs(v) >= 1e15 )
	    { err = "coordinate transform is damaged"; return false; }
    si.b2c_ = Pos::IdxPair2Coord( xt, yt );
    // Without an inverse, XY positions could not be turned back into bins.
    if ( !si.b2c_.isValid() )
	{ err = "coordinate transform is singular"; return false; }
    const BufferString crs = iop.find( "CRS" );
    if ( !crs.isEmpty() )
    {
	// Splits at the first colon: "EPSG:32631" is looked up as authority "EPSG" and code "32631".
	// Text without a colon, or a pair that is not found, is no error; it is kept as text for
	// fillPar() to write back.
	const char* colon = std::strchr( crs.buf(), ':' );
	if ( colon )
	    si.crs_ = Coords::getCoordSystem(
			std::string(crs.buf(),colon).c_str(), colon+1 );
	if ( !si.crs_ )
	    si.crscode_ = crs;
    }
    // The folder name is not among the parameters, so it has to be carried over before the
    // assignment replaces all fields.
    si.dirname_ = dirname_;
    *this = si;
    return true;
}

BufferString SurveyInfo::crsDescription() const
{
    if ( crs_ )
	return crs_->summary();
    if ( !crscode_.isEmpty() )
	return BufferString( "'", crscode_, "' (a CRS code not known here)" );
    return BufferString();
}

bool SurveyInfo::write( const char* survdir, BufferString& err ) const
{
    IOPar iop( "Survey Info" );
    fillPar( iop );
    const BufferString fnm = FilePath( survdir, sKeySurvFile() ).fullPath();
    if ( !iop.write(fnm.buf(),"Survey Info") )
	{ err = iop.errMsg(); return false; }
    return true;
}

// On failure the survey keeps its previous contents, folder name included.
bool SurveyInfo::read( const char* survdir, BufferString& err )
{
    const BufferString fnm = FilePath( survdir, sKeySurvFile() ).fullPath();
    IOPar iop;
    if ( !iop.read(fnm.buf(),"Survey Info",true) )
	{ err = iop.errMsg(); return false; }
    BufferString perr;
    if ( !usePar(iop,perr) )
    {
	err = BufferString( "SurveyInfo::read - ", perr.buf(), " in '" )
		.add( fnm ).add( "'" );
	return false;
    }
    // Set only after usePar(), which retains the old folder name.
    dirname_ = FilePath( survdir ).fileName();
    return true;
}
