/*
 * Keeps, for each 2D line, an evenly stepped trace range with one float Z per trace, and turns
 * these into positions and stored data. Range and Z array must agree: an undefined range goes with
 * an empty array, a defined one with nrSteps()+1 values. addLine() sets the step, setZ() grows the
 * range as needed and getZ() looks up by trace number. XY is not kept here; getPos() asks the
 * survey geometry for it. Storing puts the line definitions in the header and the Z values in the
 * payload.
 */
#include "emhorizon2d.h"
#include "emobjfile.h"
#include "emsurfaceiodata.h"
#include "ioobj.h"
#if __has_include("survgeom2d.h")
# include "survgeom2d.h"
// Defined only if the header is found; otherwise positions come out undefined, names empty and
// trace steps 0.
# define mHaveGeom2D 1
#endif

namespace EM
{

// ---- Line geometry access

Coord getLine2DPos( Pos::GeomID gid, int trcnr )
{
#ifdef mHaveGeom2D
    const Survey::Geometry* geom = Survey::GM().getGeometry( gid );
    const Survey::Geometry2D* geom2d = geom ? geom->as2D() : nullptr;
    if ( geom2d )
	return geom2d->getPosByTrcNr( trcnr );
#endif
    return Coord::udf();
}

BufferString getLine2DName( Pos::GeomID gid )
{
#ifdef mHaveGeom2D
    return BufferString( Survey::GM().getName(gid) );
#else
    return BufferString();
#endif
}

int getLine2DTrcStep( Pos::GeomID gid )
{
#ifdef mHaveGeom2D
    const Survey::Geometry* geom = Survey::GM().getGeometry( gid );
    const Survey::Geometry2D* geom2d = geom ? geom->as2D() : nullptr;
    // One position cannot define a step, so such a line reports 0, which addLine() turns into 1.
    if ( !geom2d || geom2d->data().size() < 2 ) return 0;
    const int step = geom2d->trcNrRange().step;
    return mIsUdf(step) || step < 0 ? 0 : step;
#else
    return 0;
#endif
}


// ---- Horizon2DGeometry

int Horizon2DGeometry::lineIndex( Pos::GeomID gid ) const
{
    for ( size_t i=0; i<lines_.size(); i++ )
	if ( lines_[i].geomid_ == gid ) return int(i);
    return -1;
}

Pos::GeomID Horizon2DGeometry::geomID( int lidx ) const
{
    return lidx >= 0 && lidx < nrLines() ? lines_[lidx].geomid_
					 : Pos::GeomID::udf();
}

const char* Horizon2DGeometry::lineName( int lidx ) const
{ return lidx >= 0 && lidx < nrLines() ? lines_[lidx].name_.buf() : ""; }

StepInterval<int> Horizon2DGeometry::colRange( Pos::GeomID gid ) const
{
    const int lidx = lineIndex( gid );
    return lidx < 0 ? StepInterval<int>::udf() : lines_[lidx].trcrg_;
}

bool Horizon2DGeometry::addLine( Pos::GeomID gid, const char* linenm )
{
    // Start and stop stay undefined, so the line holds no trace until the first setZ() places it;
    // only the step is fixed here.
    StepInterval<int> rg = StepInterval<int>::udf();
    const int step = getLine2DTrcStep( gid );
    rg.step = step > 0 ? step : 1;
    return addLine( gid, rg, linenm );
}

bool Horizon2DGeometry::addLine( Pos::GeomID gid,
				 const StepInterval<int>& trcrg,
				 const char* linenm )
{
    if ( !gid.is2D() ) return false;
    // A line already present keeps its name, range and Z values; the arguments are ignored.
    if ( hasLine(gid) ) return true;
    Line ln;
    ln.geomid_ = gid;
    ln.name_ = linenm && *linenm ? BufferString(linenm) : getLine2DName(gid);
    ln.trcrg_ = trcrg;
    // getZ() and setZ() divide by the step, so it must end up positive.
    if ( mIsUdf(ln.trcrg_.step) || ln.trcrg_.step == 0 )
	ln.trcrg_.step = 1;
    if ( ln.trcrg_.step < 0 ) ln.trcrg_.step = -ln.trcrg_.step;
    if ( !ln.trcrg_.isUdf() )
    {
	ln.trcrg_.sort();
	// The stop is moved down onto a trace of the range: 100 to 109 with step 4 becomes 100 to 108,
	// which takes 3 values.
	ln.trcrg_.stop = ln.trcrg_.snap( ln.trcrg_.stop, -1 );
	ln.z_.assign( size_t(ln.trcrg_.nrSteps()+1), mUdf(float) );
    }
    else
	ln.trcrg_.start = ln.trcrg_.stop = mUdf(int);
    lines_.push_back( ln );
    return true;
}

void Horizon2DGeometry::removeLine( Pos::GeomID gid )
{
    const int lidx = lineIndex( gid );
    if ( lidx >= 0 ) lines_.erase( lines_.begin()+lidx );
}

float Horizon2DGeometry::getZ( Pos::GeomID gid, int trcnr ) const
{
    const int lidx = lineIndex( gid );
    if ( lidx < 0 ) return mUdf(float);
    const Line& ln = lines_[lidx];
    // The range test comes first, so the division below gives a valid index; a trace between steps
    // has no Z.
    if ( ln.trcrg_.isUdf() || trcnr < ln.trcrg_.start
			    || trcnr > ln.trcrg_.stop
			    || (trcnr - ln.trcrg_.start) % ln.trcrg_.step )
	return mUdf(float);
    return ln.z_[ size_t((trcnr - ln.trcrg_.start) / ln.trcrg_.step) ];
}

bool Horizon2DGeometry::setZ( Pos::GeomID gid, int trcnr, float z )
{
    const int lidx = lineIndex( gid );
    if ( lidx < 0 || mIsUdf(trcnr) ) return false;
    Line& ln = lines_[lidx];
    StepInterval<int>& rg = ln.trcrg_;
    if ( rg.isUdf() )
    {
	// The first trace anchors the range: later ones must lie a whole number of steps from it.
	rg.start = rg.stop = trcnr;
	ln.z_.assign( 1, z );
	return true;
    }
    // Also right below the start, since a negative multiple leaves remainder 0 too. With start 100
    // and step 5, trace 112 is refused and 90 accepted.
    if ( (od_int64(trcnr) - rg.start) % rg.step )
	return false;
    if ( trcnr < rg.start )
    {
	// The gap is filled with undefined values in front, so existing Z values keep their trace
	// numbers.
	const int nradd = (rg.start - trcnr) / rg.step;
	ln.z_.insert( ln.z_.begin(), size_t(nradd), mUdf(float) );
	rg.start = trcnr;
    }
    else if ( trcnr > rg.stop )
    {
	// For 100 to 110 with step 5, setting trace 125 adds 3 values, for 115, 120 and 125, and Z
	// goes to index 5.
	const int nradd = (trcnr - rg.stop) / rg.step;
	ln.z_.insert( ln.z_.end(), size_t(nradd), mUdf(float) );
	rg.stop = trcnr;
    }
    ln.z_[ size_t((trcnr - rg.start) / rg.step) ] = z;
    return true;
}


// ---- Horizon2D

const char* Horizon2D::typeStr()
{ return EMHorizon2DTranslatorGroup::sGroupName(); }

Horizon2D::Horizon2D()		{}
Horizon2D::~Horizon2D()		{}

// Lines count even without any Z, so a horizon with just an added line is not empty.
bool Horizon2D::isEmpty() const
{ return geom_.lines_.empty(); }

Coord3 Horizon2D::getPos( Pos::GeomID gid, int trcnr ) const
{
    const float z = getZ( gid, trcnr );
    if ( mIsUdf(z) ) return Coord3::udf();
    const Coord xy = getLine2DPos( gid, trcnr );
    if ( !xy.isDefined() ) return Coord3::udf();
    return Coord3( xy, z );
}

bool Horizon2D::fillStored( IOPar& hdr, std::string& payload,
			    uiString& ) const
{
    hdr.set( SurfaceIOData::sKeyColor(), preferredColor().toString() );
    hdr.set( SurfaceIOData::sKeyNrLines(), geom_.nrLines() );
    payload.clear();
    for ( int i=0; i<geom_.nrLines(); i++ )
    {
	const auto& ln = geom_.lines_[i];
	hdr.set( SurfaceIOData::sKeyLine(i,"GeomID"), ln.geomid_.asInt() );
	hdr.set( SurfaceIOData::sKeyLine(i,"Name"), ln.name_ );
	hdr.set( SurfaceIOData::sKeyLine(i,"Trace Range"), ln.trcrg_ );
	// Values follow each other in line order without separators; the trace ranges in the header
	// tell where each line ends.
	ObjFile::putFloats( payload, ln.z_.data(), ln.z_.size() );
    }
    return true;
}

bool Horizon2D::useStored( const IOPar& hdr, const std::string& payload,
			   uiString& err )
{
    SurfaceIOData sd;
    if ( !sd.usePar(hdr) || !hdr.hasKey(SurfaceIOData::sKeyNrLines()) )
	{ err = tr("damaged header"); return false; }
    // Built aside and assigned at the end, so that a failure leaves the present geometry
    // unchanged.
    Horizon2DGeometry geom;
    size_t offs = 0;
    for ( int i=0; i<sd.geomids.size(); i++ )
    {
	Horizon2DGeometry::Line ln;
	ln.geomid_ = sd.geomids[i];
	ln.name_ = sd.linenames.get( i );
	ln.trcrg_ = sd.trcranges[i];
	if ( !ln.geomid_.is2D() || mIsUdf(ln.trcrg_.step)
	  || ln.trcrg_.step <= 0 || geom.hasLine(ln.geomid_) )
	    { err = tr("damaged header (line definition)"); return false; }
	// A line with an undefined range has no values and takes no bytes of the payload.
	size_t nr = 0;
	if ( !ln.trcrg_.isUdf() )
	{
	    // The length is checked in double before the int subtraction that follows, which could
	    // otherwise overflow.
	    if ( ln.trcrg_.stop < ln.trcrg_.start
	      || double(ln.trcrg_.stop) - ln.trcrg_.start > 1e9
	      || (ln.trcrg_.stop - ln.trcrg_.start) % ln.trcrg_.step )
		{ err = tr("damaged header (trace range)"); return false; }
	    nr = size_t( ln.trcrg_.nrSteps() + 1 );
	}
	// Each value takes 4 bytes: lines of 3 and 2 traces use bytes 0 to 11 and 12 to 19.
	if ( offs + 4*nr > payload.size() )
	    { err = tr("data size does not match the header"); return false; }
	ln.z_.resize( nr );
	ObjFile::getFloats( payload.data()+offs, ln.z_.data(), nr );
	offs += 4*nr;
	geom.lines_.push_back( ln );
    }
    // Bytes left over mean that header and payload do not belong together.
    if ( offs != payload.size() )
	{ err = tr("data size does not match the header"); return false; }
    geom_ = geom;
    OD::Color col;
    BufferString coltxt;
    if ( hdr.get(SurfaceIOData::sKeyColor(),coltxt)
      && col.fromString(coltxt.buf()) )
	setPreferredColor( col );
    return true;
}

} // namespace EM
