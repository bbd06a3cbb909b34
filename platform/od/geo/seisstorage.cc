/*
 * Converts a stored seismic file's layout to and from its header, and trace positions to and from
 * record numbers. fillPar() writes the ranges together with the counts that follow from them, and
 * usePar() rebuilds the layout and refuses a header whose counts disagree with its ranges.
 * traceIdx() then gives the record number, which multiplied by recBytes() is the place of a trace
 * in the data. The file name helpers tie a GeomID to a line's file in the data set folder, in both
 * directions.
 */
#include "seisstorage.h"
#include "filepath.h"
#include "ioobj.h"
#include <cmath>

namespace Seis
{

static const char* sKeyVersion = "Format version";
static const char* sKeyKind = "Kind";
static const char* sKeyGeomID = "GeomID";
static const char* sKeyLineName = "Line name";
static const char* sKeyTrcRange = "Trace range";
static const char* sKeyComps = "Components";
static const char* sKeyNrSamples = "Nr samples";
static const char* sKeyRecBytes = "Trace record bytes";
static const char* sKeyNrTraces = "Nr traces";
static const char* sKeyByteOrder = "Byte order";
static const char* sKeySampleFmt = "Sample format";
static const char* sKeyDataType = "Data type";
// Limit for the positions on one axis and for the samples of a trace, so that both fit in an int.
static const int cMaxPerAxis = 10000000;

// A 2D line is a grid of one row, inline 0, with the trace number in the crossline place. With
// traces 100-200 step 2, trace 104 has index 2. A key of the other dimension or of another line
// gives -1.
od_int64 StoredLayout::traceIdx( const TrcKey& tk ) const
{
    if ( tk.isUdf() ) return -1;
    if ( is2d_ )
    {
	if ( !tk.is2D() || tk.geomID() != geomid_ ) return -1;
	const BinID b( 0, tk.trcNr() );
	return hs_.globalIdx( b );
    }
    if ( tk.is2D() ) return -1;
    return hs_.globalIdx( tk.binID() );
}

// Inverse of traceIdx(). The index is not checked here, so it must lie in 0 to nrTraces()-1.
TrcKey StoredLayout::trcKeyOf( od_int64 idx ) const
{
    const BinID b = hs_.atIndex( idx );
    return is2d_ ? TrcKey( geomid_, b.crl() ) : TrcKey( b );
}

void StoredLayout::fillPar( IOPar& iop ) const
{
    iop.set( sKeyVersion, 1 );
    iop.set( sKeyKind, is2d_ ? "2D" : "3D" );
    if ( is2d_ )
    {
	iop.set( sKeyGeomID, geomid_.asInt() );
	iop.set( sKeyLineName, linename_ );
	iop.set( sKeyTrcRange, hs_.trcRange() );
    }
    else
	hs_.fillPar( iop );
    iop.set( TrcKeyZSampling::sKeyZRange(), zs_ );
    iop.set( sKeyNrSamples, nrz_ );
    iop.set( sKeyComps, compnms_ );
    iop.set( sKeyDataType, int(datatype_) );
    // The trace count and record size follow from the other keys and are stored so that usePar()
    // can compare them. One component of 501 samples makes records of 24 + 4*501 = 2028 bytes.
    iop.set( sKeyNrTraces, nrTraces() );
    iop.set( sKeyRecBytes, recBytes() );
    iop.set( sKeyByteOrder, "LittleEndian" );
    iop.set( sKeySampleFmt, "float32" );
}

// Members are filled while the header is being checked, so after a false return the layout is
// partly overwritten and must not be used.
bool StoredLayout::usePar( const IOPar& iop, BufferString& err )
{
    int version = 0;
    if ( !iop.get(sKeyVersion,version) || version != 1 )
	{ err = "unknown format version"; return false; }
    const char* kind = iop.find( sKeyKind );
    const char* bo = iop.find( sKeyByteOrder );
    const char* sf = iop.find( sKeySampleFmt );
    if ( !kind || (BufferString(kind)!="2D" && BufferString(kind)!="3D")
      || !bo || BufferString(bo) != "LittleEndian"
      || !sf || BufferString(sf) != "float32" )
	{ err = "damaged header (kind or sample format)"; return false; }
    is2d_ = BufferString(kind) == "2D";
    hs_.init( false );
    if ( is2d_ )
    {
	int gid; StepInterval<int> trg;
	if ( !iop.get(sKeyGeomID,gid) || gid < 0 || mIsUdf(gid)
	  || !iop.get(sKeyTrcRange,trg) )
	    { err = "damaged header (line)"; return false; }
	geomid_ = Pos::GeomID( gid );
	// The line name is optional: a header without it still reads.
	iop.get( sKeyLineName, linename_ );
	hs_.geomid_ = geomid_;
	hs_.start_ = BinID( 0, trg.start );
	hs_.stop_ = BinID( 0, trg.stop );
	// The row axis gets step 1 although it has one position, because badaxis refuses a step of 0.
	hs_.step_ = BinID( 1, trg.step );
    }
    else
    {
	geomid_ = Pos::GeomID::get3D();
	StepInterval<int> irg, crg;
	if ( !iop.get(TrcKeySampling::sKeyInlRange(),irg)
	  || !iop.get(TrcKeySampling::sKeyCrlRange(),crg) )
	    { err = "damaged header (inline/crossline ranges)"; return false; }
	hs_.start_ = BinID( irg.start, crg.start );
	hs_.stop_ = BinID( irg.stop, crg.stop );
	hs_.step_ = BinID( irg.step, crg.step );
    }
    // Counts are checked in 64 bits before any int arithmetic on them.
    auto badaxis = []( int start, int stop, int step )
    {
	return mIsUdf(start) || mIsUdf(stop) || mIsUdf(step) || step <= 0
	    || start > stop || std::abs(double(start)) > 1e9
	    || std::abs(double(stop)) > 1e9
	    || (od_int64(stop)-start)/step + 1 > cMaxPerAxis;
    };
    if ( badaxis(hs_.start_.inl(),hs_.stop_.inl(),hs_.step_.inl())
      || badaxis(hs_.start_.crl(),hs_.stop_.crl(),hs_.step_.crl()) )
	{ err = "damaged header (trace ranges)"; return false; }

    od_int64 nrtrcs = -1, recbytes = -1;
    int dt = int(UnknownData);
    if ( !iop.get(TrcKeyZSampling::sKeyZRange(),zs_)
      || !std::isfinite(zs_.start) || !std::isfinite(zs_.stop)
      || !std::isfinite(zs_.step) || zs_.isUdf() || !(zs_.step > 0)
      || zs_.stop < zs_.start
      || (double(zs_.stop)-zs_.start)/zs_.step + 1 > double(cMaxPerAxis)
      || !iop.get(sKeyNrSamples,nrz_)
      || nrz_ < 1 || nrz_ > cMaxPerAxis || nrz_ != zs_.nrSteps()+1 )
	{ err = "damaged header (Z sampling)"; return false; }
    compnms_.setEmpty();
    if ( !iop.get(sKeyComps,compnms_) || compnms_.isEmpty()
      || compnms_.size() > 1000 )
	{ err = "damaged header (components)"; return false; }
    iop.get( sKeyDataType, dt );
    // A missing or unknown data type is no error and becomes UnknownData.
    datatype_ = dt>=0 && dt<=int(UnknownData) ? DataType(dt) : UnknownData;
    // The axis limits checked above keep these products within 64 bits. The total size is then
    // compared as a double, since the integer product could overflow before the comparison.
    if ( !iop.get(sKeyNrTraces,nrtrcs) || nrtrcs != nrTraces()
      || !iop.get(sKeyRecBytes,recbytes) || recbytes != recBytes()
      || nrtrcs > (od_int64(1)<<40)
      || double(nrtrcs)*double(recbytes) > 4e18 )
	{ err = "damaged header (trace count or record size)"; return false; }
    return true;
}

BufferString lineFileName( const IOObj& ds, Pos::GeomID gid )
{
    // GeomID 12 gives the file 12.2dl in the folder of the data set.
    return FilePath( ds.mainFileName().buf(),
		     BufferString("",gid.asInt(),".2dl").buf() ).fullPath();
}

bool isLineFileName( const char* fnm, Pos::GeomID& gid )
{
    BufferString nm( fnm );
    // Five characters is the shortest name with a digit before the extension. On a false return
    // gid is unchanged.
    if ( !nm.endsWith(".2dl") || nm.size() < 5 ) return false;
    BufferString num( nm );
    num.stdStr().resize( size_t(nm.size()-4) );
    int id;
    if ( !num.isNumber(true) || !OD::parseNum(num.buf(),id) || id < 0 )
	return false;
    gid = Pos::GeomID( id );
    return true;
}

bool is2DDataSet( const IOObj& ioobj )
{ return ioobj.group() == SeisTrc2DTranslatorGroup::sGroupName(); }

}
