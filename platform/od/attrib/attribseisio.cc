/*
 * Connects the engine to stored seismic data, through a trace reader on one side and a trace
 * writer on the other. The source fixes one Z sampling at construction, and getTrace delivers its
 * samples on it, component after component, also where a line is stored differently. Errors in
 * construction are kept as a message, which open hands on with a null result. The sink needs init,
 * then put for the traces, then finish, since closing the writer is what commits them; discard or
 * destruction drops unfinished output.
 */
#include "attribseisio.h"
#include "ioman.h"

namespace Attrib
{

SeisTraceSource::SeisTraceSource( const IOObj& ioobj )
    : rdr_(&ioobj)
{
    if ( !rdr_.isOK() )
	{ errmsg_ = rdr_.errMsg(); return; }
    zs_ = rdr_.storedSampling().zsamp_;
    // In 2D the Z sampling of the first line, when it can be read, becomes that of the whole
    // source.
    if ( rdr_.is2D() && !rdr_.geomIDs().isEmpty() )
    {
	TrcKeyZSampling tkzs;
	if ( rdr_.getLineSampling(rdr_.geomIDs()[0],tkzs) )
	    zs_ = tkzs.zsamp_;
    }
    if ( zs_.isUdf() || !(zs_.step > 0) )
	errmsg_ = uiString( BufferString("SeisTraceSource - '",
			    ioobj.name().buf(),"' has no Z sampling") );
}

void SeisTraceSource::getComponentNames( BufferStringSet& nms ) const
{
    nms = rdr_.componentNames();
    if ( nms.size() != nrComponents() )
	StoredTraceSource::getComponentNames( nms );
}

void SeisTraceSource::getGeomIDs( TypeSet<Pos::GeomID>& ids ) const
{ ids = rdr_.geomIDs(); }

bool SeisTraceSource::getTrcRange( Pos::GeomID g,
				   StepInterval<int>& rg ) const
{
    TrcKeyZSampling tkzs;
    if ( !const_cast<SeisTrcReader&>(rdr_).getLineSampling(g,tkzs) )
	return false;
    rg = tkzs.hsamp_.trcRange();
    return true;
}

bool SeisTraceSource::getTrace( const TrcKey& tk, TypeSet<float>& vals )
{
    if ( !rdr_.getAt(tk,trc_) )
	return false;
    const int nz = zs_.nrSteps() + 1;
    const int nc = nrComponents();
    vals.setSize( nz*nc );
    // A line may be stored on another Z range: sample by position.
    const SamplingData<float>& sd = trc_.info().sampling;
    // The tolerances scale with the step: at 0.004 s the starts may differ by less than 4e-7 s.
    // The step test is tighter because a step error adds up with the sample index.
    const bool same = std::fabs( sd.start-zs_.start ) < 1e-4f*zs_.step
		   && std::fabs( sd.step-zs_.step ) < 1e-6f*zs_.step;
    for ( int comp=0; comp<nc; comp++ )
	for ( int iz=0; iz<nz; iz++ )
	{
	    // Takes the nearest sample without interpolating: on a trace starting at 0.1 s with step
	    // 0.004 s, Z 0.2 s reads index 25.
	    const int sidx = same ? iz : sd.nearestIndex( zs_.atIndex(iz) );
	    vals[comp*nz+iz] = trc_.get( sidx, comp );
	}
    return true;
}

StoredTraceSource* SeisTraceSource::open( const char* id, uiString& err )
{
    MultiID key;
    // Text that is not a key returns null with err untouched, whereas a key without a data set
    // also fills err.
    if ( !key.fromString(id) )
	return nullptr;
    IOObj* ioobj = IOM().get( key );
    if ( !ioobj )
    {
	err = uiString( BufferString("No data set with key ",id,
				     " in the survey") );
	return nullptr;
    }
    SeisTraceSource* src = new SeisTraceSource( *ioobj );
    delete ioobj;
    if ( !src->isOK() )
	{ err = src->errMsg(); delete src; return nullptr; }
    return src;
}


SeisOutputSink::SeisOutputSink( const IOObj& ioobj )
    : ioobj_(ioobj.clone())
{}

SeisOutputSink::~SeisOutputSink()
{
    // The writer was given ioobj_, so it goes before that object is deleted.
    discard();
    delete ioobj_;
}

bool SeisOutputSink::init( const Setup& su, uiString& err )
{
    discard();
    setup_ = su;
    wrr_ = new SeisTrcWriter( ioobj_ );
    if ( !wrr_->isOK() )
	{ err = wrr_->errMsg(); return false; }
    if ( su.is2d_ != wrr_->is2D() )
    {
	err = uiString( BufferString("SeisOutputSink - '",
			ioobj_->name().buf(),"' is not a ",
			su.is2d_ ? "2D" : "3D"," data set") );
	return false;
    }
    if ( su.is2d_ )
	for ( int il=0; il<su.geomids_.size(); il++ )
	    wrr_->setLineSampling( su.geomids_[il], su.trcrgs_[il],
				   su.zsamp_ );
    else
	wrr_->setSampling( TrcKeyZSampling(su.hsamp_,su.zsamp_) );
    BufferStringSet nms;
    nms.add( su.compname_.isEmpty() ? "Component 1" : su.compname_.buf() );
    wrr_->setComponentNames( nms );
    trc_.reSize( su.zsamp_.nrSteps()+1, 1 );
    trc_.info().sampling.start = su.zsamp_.start;
    trc_.info().sampling.step = su.zsamp_.step;
    return true;
}

bool SeisOutputSink::put( const TrcKey& tk, const float* vals, int nrsamp,
			  uiString& err )
{
    if ( !wrr_ || nrsamp != trc_.size() )
	{ err = uiString( "SeisOutputSink::put - not ready" ); return false; }
    trc_.info().trckey = tk;
    // The writer places the trace from its key (grid or line geometry).
    trc_.info().coord = Coord::udf();
    std::copy( vals, vals+nrsamp, trc_.data() );
    if ( !wrr_->put(trc_) )
	{ err = wrr_->errMsg(); return false; }
    return true;
}

bool SeisOutputSink::finish( uiString& err )
{
    if ( !wrr_ )
	{ err = uiString( "SeisOutputSink::finish - nothing written" );
	  return false; }
    // The writer is deleted even when close fails, so a second finish or a later put is refused
    // until init runs again.
    const bool ok = wrr_->close();
    if ( !ok ) err = wrr_->errMsg();
    delete wrr_; wrr_ = nullptr;
    return ok;
}

void SeisOutputSink::discard()
{
    // A writer that is not closed leaves the stored object as it was.
    delete wrr_;
    wrr_ = nullptr;
}

} // namespace Attrib
