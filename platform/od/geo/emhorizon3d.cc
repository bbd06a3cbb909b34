/*
 * Keeps a 3D horizon as a regular grid of Z values, with named attribute grids beside it, and
 * converts both to and from their stored form. A grid is a start, a step and an array it owns;
 * positions become array indices through latticeIdx(), and undefined values mark nodes without
 * data. fillStored() writes the Z plane and then the attribute planes, and useStoredPart() depends
 * on that order. The loaders read the file in one executor step and hand header and payload to
 * useStoredPart(), which changes the horizon only after all planes were read.
 */
#include "emhorizon3d.h"
#include "emmanager.h"
#include "emobjfile.h"
#include "ioman.h"
#include "ptrman.h"
#include "survinfo.h"

// ---- Geometry::BinIDSurface

namespace Geometry
{

// Copies the nodes too: each surface deletes its own array, so two may not share one.
BinIDSurface::BinIDSurface( const BinIDSurface& o )
    : start_(o.start_), step_(o.step_)
    , arr_(o.arr_ ? new Array2DImpl<float>(*o.arr_) : nullptr)
{}

BinIDSurface& BinIDSurface::operator=( const BinIDSurface& o )
{
    // Without this check the delete below would free the array that is to be copied.
    if ( this == &o ) return *this;
    delete arr_;
    start_ = o.start_; step_ = o.step_;
    arr_ = o.arr_ ? new Array2DImpl<float>( *o.arr_ ) : nullptr;
    return *this;
}

// The source is left without an array, so its destructor has nothing to free.
BinIDSurface::BinIDSurface( BinIDSurface&& o ) noexcept
    : start_(o.start_), step_(o.step_), arr_(o.arr_)
{ o.arr_ = nullptr; }

BinIDSurface& BinIDSurface::operator=( BinIDSurface&& o ) noexcept
{
    if ( this == &o ) return *this;
    delete arr_;
    start_ = o.start_; step_ = o.step_;
    arr_ = o.arr_; o.arr_ = nullptr;
    return *this;
}

BinIDSurface::~BinIDSurface()
{ delete arr_; }

// With takeover the surface owns arr from here on and deletes it later; without it, arr is copied
// and stays the caller's. A null arr is allowed and sets just the lattice, for nodes to be added
// later.
void BinIDSurface::setArray( const BinID& start, const BinID& step,
			     Array2D<float>* arr, bool takeover )
{
    if ( arr && !takeover )
	arr = new Array2DImpl<float>( *arr );
    // The surface's own array may be passed back with takeover, to move the lattice under it;
    // deleting it then would leave arr_ dangling.
    if ( arr != arr_ )
	delete arr_;
    arr_ = arr;
    start_ = start;
    // A zero step becomes 1, as latticeIdx() divides by it.
    step_ = BinID( step.inl() ? step.inl() : 1, step.crl() ? step.crl() : 1 );
}

StepInterval<int> BinIDSurface::rowRange() const
{
    if ( isEmpty() ) return StepInterval<int>::udf();
    const int n = arr_->info().getSize( 0 );
    // The stop is the last node itself: start 100, step 2 and 51 nodes give 200. With a negative
    // step the range runs downwards.
    return StepInterval<int>( start_.inl(), start_.inl()+(n-1)*step_.inl(),
			      step_.inl() );
}

StepInterval<int> BinIDSurface::colRange() const
{
    if ( isEmpty() ) return StepInterval<int>::udf();
    const int n = arr_->info().getSize( 1 );
    return StepInterval<int>( start_.crl(), start_.crl()+(n-1)*step_.crl(),
			      step_.crl() );
}

// Turns a line or trace number into an index, false when it falls between nodes. With start 100
// and step 5, 110 gives 2, 112 fails and 90 gives -2: the index may lie outside the array, which
// expandWithUdf() uses to see how far to grow. The step must not be 0.
static bool latticeIdx( int v, int start, int step, int& idx )
{
    if ( mIsUdf(v) ) return false;
    // In 64 bits, since the difference of two ints may not fit in an int.
    const od_int64 d = od_int64(v) - start;
    if ( d % step ) return false;
    idx = int( d / step );
    return true;
}

bool BinIDSurface::getIndex( const RowCol& rc, int& i, int& j ) const
{
    if ( isEmpty() ) return false;
    if ( !latticeIdx(rc.row(),start_.inl(),step_.inl(),i)
      || !latticeIdx(rc.col(),start_.crl(),step_.crl(),j) )
	return false;
    return arr_->info().validPos( i, j );
}

float BinIDSurface::getZ( const RowCol& rc ) const
{
    int i, j;
    // A position off the grid and a node without a value look the same to the caller: both are
    // undefined.
    if ( !getIndex(rc,i,j) ) return mUdf(float);
    return arr_->get( i, j );
}

// Writes to existing nodes only; to reach a position outside the grid, call expandWithUdf() first.
bool BinIDSurface::setZ( const RowCol& rc, float z )
{
    int i, j;
    if ( !getIndex(rc,i,j) ) return false;
    arr_->set( i, j, z );
    return true;
}

Coord3 BinIDSurface::getKnot( const RowCol& rc, bool ) const
{
    const float z = getZ( rc );
    if ( mIsUdf(z) ) return Coord3::udf();
    return Coord3( SI().transform(BinID(rc)), z );
}

// Makes sure there is a node at rc, growing the grid with undefined values if needed. False means
// that rc is undefined or off the lattice, or that the new grid is too large; the grid is then
// unchanged. Each growth copies all nodes, so filling a large area outward one node at a time is
// slow.
bool BinIDSurface::expandWithUdf( const RowCol& rc )
{
    if ( rc.isUdf() ) return false;
    if ( isEmpty() )
    {
	// The first node fixes the origin of the lattice: later positions must lie a whole number of
	// steps from it.
	auto* arr = new Array2DImpl<float>( 1, 1 );
	arr->set( 0, 0, mUdf(float) );
	setArray( rc, step_, arr, true );
	return true;
    }
    int i, j;
    if ( !latticeIdx(rc.row(),start_.inl(),step_.inl(),i)
      || !latticeIdx(rc.col(),start_.crl(),step_.crl(),j) )
	return false;
    const int n1 = arr_->info().getSize(0), n2 = arr_->info().getSize(1);
    if ( i >= 0 && j >= 0 && i < n1 && j < n2 )
	return true;
    // Indices count from the old start. For 3 rows from 100 with step 1, row 98 has index -2: i0
    // is -2 and i1 is 2, which makes 5 rows, starting at 100 - 2 = 98.
    const int i0 = std::min( i, 0 ), j0 = std::min( j, 0 );
    const int i1 = std::max( i, n1-1 ), j1 = std::max( j, n2-1 );
    // Counted in 64 bits before allocating, as a single far position can ask for a huge grid.
    const od_int64 tot = od_int64(i1-i0+1) * (j1-j0+1);
    if ( tot > (od_int64(1)<<31) ) return false;
    auto* arr = new Array2DImpl<float>( i1-i0+1, j1-j0+1 );
    if ( !arr->isOK() ) { delete arr; return false; }
    arr->setAll( mUdf(float) );
    // Old node 0 moves to -i0. The old array is still needed here; setArray() deletes it
    // afterwards.
    for ( int ii=0; ii<n1; ii++ )
	for ( int jj=0; jj<n2; jj++ )
	    arr->set( ii-i0, jj-j0, arr_->get(ii,jj) );
    const BinID newstart( start_.inl() + i0*step_.inl(),
			  start_.crl() + j0*step_.crl() );
    setArray( newstart, step_, arr, true );
    return true;
}

} // namespace Geometry


namespace EM
{

// ---- SurfaceAuxData

SurfaceAuxData::~SurfaceAuxData()
{ deepErase( grids_ ); }

const char* SurfaceAuxData::auxDataName( int idx ) const
{ return names_.validIdx(idx) ? names_.get(idx).buf() : nullptr; }

int SurfaceAuxData::auxDataIndex( const char* nm ) const
{ return names_.indexOf( nm ); }

// Returns the index of the attribute, an existing one keeping its values. A new one gets the
// horizon's lattice with undefined nodes; while the horizon has no grid it stays without an array,
// until setAuxDataVal() gives it one.
int SurfaceAuxData::addAuxData( const char* nm )
{
    const int existing = auxDataIndex( nm );
    if ( existing >= 0 ) return existing;
    auto* grid = new Geometry::BinIDSurface;
    const Geometry::BinIDSurface& hgrid = hor_.geometry().surface();
    if ( !hgrid.isEmpty() )
    {
	auto* arr = new Array2DImpl<float>( hgrid.getArray()->info() );
	arr->setAll( mUdf(float) );
	grid->setArray( hgrid.start(), hgrid.step(), arr, true );
    }
    names_.add( nm );
    grids_.add( grid );
    return names_.size() - 1;
}

void SurfaceAuxData::setAuxData( const char* nm,
				 const Geometry::BinIDSurface& grid )
{
    setAuxData( nm, Geometry::BinIDSurface(grid) );
}

void SurfaceAuxData::setAuxData( const char* nm,
				 Geometry::BinIDSurface&& grid )
{
    const int idx = auxDataIndex( nm );
    // Replacing in place keeps the index of the attribute. The new grid brings its own lattice,
    // which need not be the horizon's, as putGrid() looks values up by position.
    if ( idx >= 0 )
	{ *grids_[idx] = std::move( grid ); return; }
    names_.add( nm );
    grids_.add( new Geometry::BinIDSurface(std::move(grid)) );
}

void SurfaceAuxData::removeAuxData( int idx )
{
    if ( !names_.validIdx(idx) ) return;
    // Names and grids go together by index, so both lists must lose the same entry. Indices of
    // later attributes go down by one.
    names_.removeSingle( idx );
    delete grids_.removeSingle( idx );
}

void SurfaceAuxData::removeAll()
{
    names_.erase();
    deepErase( grids_ );
}

const Geometry::BinIDSurface* SurfaceAuxData::auxGrid( int idx ) const
{ return grids_.validIdx(idx) ? grids_[idx] : nullptr; }

float SurfaceAuxData::getAuxDataVal( int idx, const TrcKey& tk ) const
{
    if ( !grids_.validIdx(idx) ) return mUdf(float);
    return grids_[idx]->getZ( tk.binID() );
}

bool SurfaceAuxData::setAuxDataVal( int idx, const TrcKey& tk, float v )
{
    if ( !grids_.validIdx(idx) ) return false;
    Geometry::BinIDSurface& grid = *grids_[idx];
    if ( grid.isEmpty() )
    {
	// On the horizon's lattice.
	const Geometry::BinIDSurface& hgrid = hor_.geometry().surface();
	grid.setArray( hgrid.isEmpty() ? tk.binID() : hgrid.start(),
		       hgrid.step(), nullptr, true );
	if ( !hgrid.isEmpty() )
	{
	    auto* arr = new Array2DImpl<float>( 1, 1 );
	    arr->set( 0, 0, mUdf(float) );
	    grid.setArray( hgrid.start(), hgrid.step(), arr, true );
	}
    }
    return grid.expandWithUdf( tk.binID() ) && grid.setZ( tk.binID(), v );
}


namespace
{
// Reads the stored horizon of the key: the geometry (within a selection)
// and/or some attributes.
class Horizon3DPartLoader : public Executor
{
public:
		Horizon3DPartLoader( Horizon3D& hor, bool withgeom,
				     const BufferStringSet& aux,
				     const SurfaceIODataSelection* sel )
		    : Executor("Loading horizon"), hor_(&hor)
		    , withgeom_(withgeom), aux_(aux)
		{
		    if ( sel )
		    {
			rg_ = sel->rg; hassel_ = true;
			// Attributes are kept by name, since their place is looked up again in the header that
			// is read at load time. Indices that are not valid are skipped.
			for ( int idx : sel->selvalues )
			    if ( sel->sd.valnames.validIdx(idx) )
				aux_.addIfNew( sel->sd.valnames.get(idx) );
		    }
		}
    // Does all the work in one step. After a success, further calls just report that it is
    // finished and do not read again.
    int		nextStep() override
		{
		    if ( done_ ) return Finished();
		    PtrMan<IOObj> ioobj = IOM().get( hor_->multiID() );
		    if ( !ioobj )
		    {
			msg_ = uiString( BufferString("Horizon3D::loader - no"
				" data store entry for key ",
				hor_->multiID().toString()) );
			return ErrorOccurred();
		    }
		    const BufferString fnm = ioobj->mainFileName();
		    const BufferString what( "Horizon3D::loader - cannot read"
			" 3D Horizon '", ioobj->name(), "' from '" );
		    IOPar hdr; std::string payload; BufferString err;
		    if ( !ObjFile::read(fnm.buf(),hor_->fileType(),hdr,
					&payload,err) )
		    {
			msg_ = uiString( BufferString(what,fnm,"': ",err) );
			return ErrorOccurred();
		    }
		    SurfaceIOData sd;
		    sd.usePar( hdr );
		    SurfaceIODataSelection sel( sd );
		    if ( hassel_ ) sel.rg = rg_;
		    uiString uerr;
		    // A selection is passed here even when the caller gave none, so useStoredPart() does
		    // not remove the attributes that are already loaded.
		    if ( !hor_->useStoredPart(hdr,payload,&sel,withgeom_,aux_,
					      uerr) )
		    {
			msg_ = uiString( BufferString(what,fnm,"': ",
						uerr.getFullString()) );
			return ErrorOccurred();
		    }
		    done_ = true;
		    return Finished();
		}
    uiString	uiMessage() const override	{ return msg_; }

protected:
    // A counted reference, so that the horizon lives as long as its loader.
    RefMan<Horizon3D> hor_;
    bool	withgeom_;
    BufferStringSet aux_;
    TrcKeySampling rg_;
    bool	hassel_ = false;
    bool	done_ = false;
    uiString	msg_;
};
}

// Gives a new executor that is not kept here, so it is the caller's to delete; null when the
// horizon has no key or the name is empty.
Executor* SurfaceAuxData::auxDataLoader( const char* nm )
{
    if ( hor_.multiID().isUdf() || !nm || !*nm ) return nullptr;
    BufferStringSet aux; aux.add( nm );
    return new Horizon3DPartLoader( hor_, false, aux, nullptr );
}

// The index counts the stored attributes, which may differ from those loaded, so it is translated
// to a name first.
Executor* SurfaceAuxData::auxDataLoader( int storedidx )
{
    SurfaceIOData sd; uiString err;
    if ( !EMM().getSurfaceData(hor_.multiID(),sd,err)
      || !sd.valnames.validIdx(storedidx) )
	return nullptr;
    return auxDataLoader( sd.valnames.get(storedidx).buf() );
}

Executor* Horizon3DGeometry::loader( const SurfaceIODataSelection* sel )
{
    if ( !hor_ || hor_->multiID().isUdf() ) return nullptr;
    return new Horizon3DPartLoader( *hor_, true, BufferStringSet(), sel );
}


// ---- Horizon3D

const char* Horizon3D::typeStr()
{ return EMHorizon3DTranslatorGroup::sGroupName(); }

Horizon3D::Horizon3D()
    : auxdata(*this)
{
    // loader() returns null without this link back to the horizon.
    geom_.hor_ = this;
    BinID step( SI().inlStep(), SI().crlStep() );
    if ( step.inl() < 1 || mIsUdf(step.inl()) ) step.inl() = 1;
    if ( step.crl() < 1 || mIsUdf(step.crl()) ) step.crl() = 1;
    // Sets the step but no nodes: the first setZ() decides the origin, and the survey's step the
    // spacing from there.
    geom_.surf_.setArray( BinID(), step, nullptr, true );
}

Horizon3D::~Horizon3D()
{}

bool Horizon3D::isEmpty() const
{ return geom_.surf_.isEmpty(); }

Horizon3D* Horizon3D::createWithConstZ( float z, const TrcKeySampling& tksin )
{
    TrcKeySampling tks( tksin );
    // A zero step gives no usable node count, so it is refused before the sizes are taken.
    if ( tks.isEmpty() || tks.step_.inl() == 0 || tks.step_.crl() == 0 )
	return nullptr;
    tks.normalise();
    if ( tks.totalNr() > (od_int64(1)<<31) )
	return nullptr;
    auto* arr = new Array2DImpl<float>( tks.nrLines(), tks.nrTrcs() );
    if ( !arr->isOK() )
	{ delete arr; return nullptr; }
    arr->setAll( z );
    auto* hor = new Horizon3D;
    hor->geom_.surf_.setArray( tks.start_, tks.step_, arr, true );
    hor->setChanged( true );
    return hor;
}

TrcKeySampling Horizon3D::range() const
{
    TrcKeySampling tks( false );
    const auto& s = geom_.surf_;
    if ( s.isEmpty() ) return tks;
    const StepInterval<int> rr = s.rowRange(), cr = s.colRange();
    tks.start_ = BinID( rr.start, cr.start );
    tks.stop_ = BinID( rr.stop, cr.stop );
    tks.step_ = BinID( rr.step, cr.step );
    // A grid with a negative step gives ranges that run downwards, hence the normalise().
    tks.normalise();
    return tks;
}

float Horizon3D::getZ( const BinID& b ) const
{ return geom_.surf_.getZ( b ); }

bool Horizon3D::setZ( const BinID& b, float z, bool )
{
    // Grows the grid where needed, so the value can be set outside its present range; a position
    // off the lattice is refused and changes nothing.
    if ( !geom_.surf_.expandWithUdf(b) ) return false;
    setChanged( true );
    return geom_.surf_.setZ( b, z );
}

Array2D<float>* Horizon3D::createArray2D() const
{
    const Array2D<float>* arr = geom_.surf_.getArray();
    if ( geom_.surf_.isEmpty() ) return nullptr;
    auto* res = new Array2DImpl<float>( *arr );
    if ( !res->isOK() ) { delete res; return nullptr; }
    return res;
}

bool Horizon3D::setArray2D( Array2D<float>* arr, const BinID& origin,
			    const BinID& step, bool takeover )
{
    if ( !arr || !arr->isOK() || step.inl() == 0 || step.crl() == 0 )
    {
	// With takeover the array is gone after a failure too, so the caller must not touch it in
	// either case.
	if ( takeover ) delete arr;
	return false;
    }
    geom_.surf_.setArray( origin, step, arr, takeover );
    setChanged( true );
    return true;
}

// Writes one value per node of ref, row by row, whatever the lattice of grid is. This keeps all
// planes the same size; where grid has no node, the value is undefined. The ref surface must have
// an array.
static void putGrid( std::string& out, const Geometry::BinIDSurface& grid,
		     const Geometry::BinIDSurface& ref )
{
    const int n1 = ref.getArray()->info().getSize(0);
    const int n2 = ref.getArray()->info().getSize(1);
    // The grid itself in one block: a node-wise copy of a million nodes
    // is a good part of storing a gridded horizon
    const float* data = &grid == &ref ? ref.getArray()->getData() : nullptr;
    if ( data )
	{ ObjFile::putFloats( out, data, size_t(n1)*n2 ); return; }
    std::vector<float> row( n2 );
    const StepInterval<int> rr = ref.rowRange(), cr = ref.colRange();
    for ( int i=0; i<n1; i++ )
    {
	for ( int j=0; j<n2; j++ )
	    row[j] = &grid == &ref ? ref.getArray()->get(i,j)
		   : grid.getZ( BinID(rr.atIndex(i),cr.atIndex(j)) );
	ObjFile::putFloats( out, row.data(), row.size() );
    }
}

bool Horizon3D::fillStored( IOPar& hdr, std::string& payload,
			    uiString& err ) const
{
    const Geometry::BinIDSurface& s = geom_.surf_;
    if ( s.isEmpty() )
	{ err = tr("the horizon has no grid"); return false; }
    const int n1 = s.getArray()->info().getSize(0);
    const int n2 = s.getArray()->info().getSize(1);
    hdr.set( SurfaceIOData::sKeyOrigin(), s.start() );
    hdr.set( SurfaceIOData::sKeyStep(), s.step() );
    hdr.set( SurfaceIOData::sKeySize(), n1, n2 );
    hdr.set( SurfaceIOData::sKeyColor(), preferredColor().toString() );
    hdr.set( SurfaceIOData::sKeyNrAttribs(), auxdata.nrAuxData() );
    for ( int i=0; i<auxdata.nrAuxData(); i++ )
	hdr.set( SurfaceIOData::sKeyAttribName(i), auxdata.auxDataName(i) );
    payload.clear();
    // Four bytes per node and plane: 101 x 101 nodes with two attributes take 4 x 10201 x 3 =
    // 122412 bytes.
    payload.reserve( size_t(4) * n1 * n2 * (1+auxdata.nrAuxData()) );
    putGrid( payload, s, s );
    // Same order as the names in the header, as the reader finds a plane by the index of its name.
    for ( int i=0; i<auxdata.nrAuxData(); i++ )
	putGrid( payload, *auxdata.auxGrid(i), s );
    return true;
}

bool Horizon3D::useStored( const IOPar& hdr, const std::string& payload,
			   uiString& err )
{
    SurfaceIOData sd;
    if ( !sd.usePar(hdr) )
	{ err = tr("damaged header"); return false; }
    return useStoredPart( hdr, payload, nullptr, true, sd.valnames, err );
}

// Reads the Z plane if withgeom is set, and the attributes named in aux, limited to sel if there
// is one. All checks and reads come before the first change, so the horizon is as it was when this
// returns false.
bool Horizon3D::useStoredPart( const IOPar& hdr, const std::string& payload,
			       const SurfaceIODataSelection* sel,
			       bool withgeom, const BufferStringSet& aux,
			       uiString& err )
{
    SurfaceIOData sd;
    BinID origin, step;
    int n1 = 0, n2 = 0;
    if ( !sd.usePar(hdr) || !hdr.get(SurfaceIOData::sKeyOrigin(),origin)
      || !hdr.get(SurfaceIOData::sKeyStep(),step)
      || !hdr.get(SurfaceIOData::sKeySize(),n1,n2) || n1 < 1 || n2 < 1
      || od_int64(n1)*n2 > (od_int64(1)<<31) )
	{ err = tr("damaged header"); return false; }
    const size_t planesz = size_t(n1) * size_t(n2) * 4;
    const size_t nrplanes = 1 + size_t(sd.valnames.size());
    // An exact match is required, so that the plane offsets used below stay inside the payload.
    if ( payload.size() != planesz * nrplanes )
	{ err = tr("data size does not match the header"); return false; }
    TypeSet<int> auxidxs;
    for ( const auto& nm : aux )
    {
	const int idx = sd.valnames.indexOf( nm );
	if ( idx < 0 )
	{
	    err = uiString( BufferString("no stored attribute '",nm,"'") );
	    return false;
	}
	auxidxs.add( idx );
    }

    // The stored grid, then the nodes of the selection on it.
    auto readPlane = [&]( int plane, Geometry::BinIDSurface& out )
    {
	auto* arr = new Array2DImpl<float>( n1, n2 );
	if ( !arr->isOK() ) { delete arr; return false; }
	// Plane 0 is Z and plane 1 + idx is attribute idx. With 101 x 101 nodes a plane is 40804
	// bytes, so attribute 1 starts at 81608.
	ObjFile::getFloats( payload.data() + plane*planesz, arr->getData(),
			    size_t(n1)*n2 );
	Geometry::BinIDSurface full;
	full.setArray( origin, step, arr, true );
	if ( !sel )
	    { out = std::move( full ); return true; }
	TrcKeySampling tks( sel->rg );
	tks.normalise();
	TrcKeySampling stored( sd.rg );
	tks.limitTo( stored );
	// A selection beside the stored grid is no error: the result is a surface without nodes.
	if ( tks.isEmpty() )
	    { out = Geometry::BinIDSurface(); return true; }
	// All of a grid stored with positive steps: no node-wise copy
	stored.normalise();
	// The steps are checked as well, because normalising hides the direction in which the rows
	// were stored, while full still has it.
	if ( tks == stored && step.inl() > 0 && step.crl() > 0 )
	    { out = std::move( full ); return true; }
	auto* sub = new Array2DImpl<float>( tks.nrLines(), tks.nrTrcs() );
	if ( !sub->isOK() ) { delete sub; return false; }
	for ( int i=0; i<tks.nrLines(); i++ )
	    for ( int j=0; j<tks.nrTrcs(); j++ )
		sub->set( i, j, full.getZ(tks.atIndex(i,j)) );
	out.setArray( tks.start_, tks.step_, sub, true );
	return true;
    };

    Geometry::BinIDSurface geom;
    if ( withgeom && !readPlane(0,geom) )
	{ err = tr("out of memory"); return false; }
    ObjectSet<Geometry::BinIDSurface> grids;
    for ( int idx : auxidxs )
    {
	auto* g = new Geometry::BinIDSurface;
	if ( !readPlane(1+idx,*g) )
	    { delete g; deepErase(grids); err = tr("out of memory");
	      return false; }
	grids.add( g );
    }

    if ( withgeom )
    {
	geom_.surf_ = std::move( geom );
	OD::Color col;
	BufferString coltxt;
	if ( hdr.get(SurfaceIOData::sKeyColor(),coltxt)
	  && col.fromString(coltxt.buf()) )
	    setPreferredColor( col );
	// Old attributes belong to the grid that was just replaced. With a selection they stay, and
	// those read now are added or replaced by name.
	if ( !sel )
	    auxdata.removeAll();
    }
    for ( int i=0; i<grids.size(); i++ )
	auxdata.setAuxData( sd.valnames.get(auxidxs[i]).buf(),
			    std::move(*grids[i]) );
    // The arrays were moved into the attributes; this frees the surfaces that held them.
    deepErase( grids );
    return true;
}

} // namespace EM
