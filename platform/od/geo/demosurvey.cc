/*
 * Builds a complete demo survey from one layer model: seismic volumes and lines, horizons, a
 * fault, wells, pick sets and random lines. Since the objects take their geometry from that model,
 * they fit each other, except for the shifts planted on purpose in the 2D lines. build() runs the
 * steps in order; makeSurvey() fills the survey info and the model that later steps read, and
 * makeLines() fills the line and mistie lists. A failing step stores its reason and ends the
 * build, while finished steps add to the summary.
 */
#include "demosurvey.h"
#include "emhorizon2d.h"
#include "emhorizon3d.h"
#include "emfault3d.h"
#include "emmanager.h"
#include "envvars.h"
#include "filepath.h"
#include "pickset.h"
#include "randomline.h"
#include "seistrcwriter.h"
#include "surveyfixture.h"
#include "survgeom2d.h"
#include "welldata.h"
#include <cmath>

namespace Synth
{

DemoSurvey::DemoSurvey( const DemoSetup& su )
    : setup_(su)
{}

DemoSurvey::~DemoSurvey() {}

// Returns false so that a step can store its message and stop in one statement. A null or empty
// reason leaves out the colon.
bool DemoSurvey::fail( const char* what, const char* why )
{
    errmsg_ = BufferString( "DemoSurvey::build - ", what );
    if ( why && *why ) errmsg_.add( ": " ).add( why );
    return false;
}

bool DemoSurvey::fail( const char* what, const uiString& why )
{ return fail( what, why.getFullString() ); }

// Depends on nothing but the seed and the setup. With noise_ at 1 the values run from -0.1 to just
// under 0.1; zero or less switches noise off.
float DemoSurvey::noise( od_int64 seed ) const
{
    if ( setup_.noise_ <= 0 ) return 0.f;
    // A fixed hash, so every build gives the same data.
    od_uint64 x = od_uint64(seed) * 0x9E3779B97F4A7C15ULL + 0x632BE59BD9B4E019ULL;
    // Shifts and multiplications mix the bits, so that neighbouring samples with successive seeds
    // get unrelated values. Unsigned overflow simply wraps.
    x ^= x >> 31; x *= 0xBF58476D1CE4E5B9ULL; x ^= x >> 29;
    // The upper 53 bits fit a double exactly, which gives u from -0.5 to just below 0.5.
    const double u = double(x >> 11) / double(1ULL<<53) - 0.5;
    return float( 2. * u * setup_.noise_ * 0.1 );
}

// The && chain stops at the first step that fails, and its order matters: the survey comes first,
// and the lines come before the 2D horizons and the mistie file. Entries stored before a failure
// are not removed here.
bool DemoSurvey::build( const char* dataroot, const char* survdirnm )
{
    summary_.setEmpty();
    return makeSurvey( dataroot, survdirnm )
	&& (!setup_.with3d_ || makeVolumes())
	&& (!setup_.with2d_ || makeLines())
	&& (!setup_.with3d_ || makeHorizons())
	&& (!setup_.with2d_ || make2DHorizons())
	&& makeFault() && makeWells() && makePickSets()
	&& (!setup_.with3d_ || makeRandomLines())
	&& (!setup_.with2d_ || writeMisties());
}

bool DemoSurvey::makeSurvey( const char* dataroot, const char* dirnm )
{
    // Starts from a fresh info, so nothing of an earlier build remains.
    si_ = SurveyInfo();
    si_.setName( "Demo survey" );
    const bool depth = setup_.depth_;
    // The three ranges each have 500 steps, thus 501 samples: 2/0.004, 8000/16 and 2500/5. The
    // feet setting has effect in depth surveys only.
    const StepInterval<float> zrg = !depth ? StepInterval<float>(0.f,2.f,0.004f)
	: setup_.feet_ ? StepInterval<float>(0.f,8000.f,16.f)
		       : StepInterval<float>(0.f,2500.f,5.f);
    si_.setRanges( setup_.inlrg_, setup_.crlrg_, zrg );
    si_.setZDomain( !depth ? ZDomain::Def::Time : setup_.feet_
		    ? ZDomain::Def::DepthFeet : ZDomain::Def::DepthMeter );
    si_.setXYInFeet( depth && setup_.feet_ );
    // The first inline and crossline form the corner that is tied to the fixed coordinate.
    const BinID origin( setup_.inlrg_.start, setup_.crlrg_.start );
    si_.setTransform( Survey::makeTransform(Coord(612000.,6723000.), origin,
			30., setup_.binsize_, setup_.binsize_) );
    // The code follows the XY unit, so it uses the same condition as setXYInFeet() above.
    si_.setCoordSystem( Coords::getCoordSystem( "EPSG",
			depth && setup_.feet_ ? "2278" : "32631") );
    // Only3D is also the outcome when both kinds are switched off.
    si_.setSurvDataType( setup_.with2d_ && setup_.with3d_
	? SurveyInfo::Both2DAnd3D
	: setup_.with2d_ ? SurveyInfo::Only2D : SurveyInfo::Only3D );

    BufferString err;
    // Done before any entry is made, because later steps use the data store and data directory of
    // the current survey.
    if ( !Survey::createAndSetSurvey(dataroot,dirnm,si_,err) )
	return fail( "cannot create the survey", err.buf() );
    // The longer side sets the size of the model. Inlines 100-300 and crosslines 100-500 with a
    // bin size of 25 give 400*25 = 10000.
    const double size = setup_.binsize_ *
	std::max( setup_.inlrg_.stop-setup_.inlrg_.start,
		  setup_.crlrg_.stop-setup_.crlrg_.start );
    // Needs the transform set above, as the model starts at the coordinate of the first bin.
    model_ = std::make_unique<LayerModel>( si_.transform(origin), size,
					   depth, setup_.feet_ );
    summary_.add( BufferString("Survey '",si_.name().buf(),"' in ")
		  .add(GetDataDir()) );
    return true;
}

// Writes three volumes: intercept, gradient and their combination for an angle of 20 degrees. The
// traces are calculated again for each volume, so no full volume has to stay in memory.
bool DemoSurvey::makeVolumes()
{
    const TrcKeyZSampling tkzs = si_.sampling( false );
    const int nz = tkzs.nrZ();
    const char* names[] = { sKeySeismic(), sKeyIntercept(), sKeyGradient() };
    // Weight of the gradient in the two-term form, intercept + sin2 * gradient; about 0.117 at 20
    // degrees.
    const double sin2 = std::pow( std::sin(20.*M_PI/180.), 2 );
    std::vector<float> a( nz ), b( nz );
    for ( int vol=0; vol<3; vol++ )
    {
	PtrMan<IOObj> ioobj = IOM().createEntry(
			SeisTrcTranslatorGroup::ioContext(), names[vol] );
	if ( !ioobj ) return fail( "cannot make an entry for", names[vol] );
	SeisTrcWriter wrr( ioobj );
	wrr.setSampling( tkzs );
	SeisTrc trc( nz );
	trc.info().sampling.start = tkzs.zsamp_.start;
	trc.info().sampling.step = tkzs.zsamp_.step;
	const TrcKeySampling& hs = tkzs.hsamp_;
	for ( od_int64 idx=0; idx<hs.totalNr(); idx++ )
	{
	    const BinID bid = hs.atIndex( idx );
	    const Coord c = si_.transform( bid );
	    // The first volume needs both parts, the other two need one each, so the part that is not
	    // used is not calculated.
	    if ( vol != 2 ) model_->makeTrace( c, tkzs.zsamp_, a.data(), false );
	    if ( vol != 1 ) model_->makeTrace( c, tkzs.zsamp_, b.data(), true );
	    for ( int iz=0; iz<nz; iz++ )
	    {
		const float v = vol==0 ? float(a[iz] + sin2*b[iz])
				       : vol==1 ? a[iz] : b[iz];
		// Noise goes into the combined volume alone. The seed differs for each sample: with 501
		// samples, trace 2 and sample 3 give 2*501+3 = 1005.
		trc.set( iz, v + (vol==0 ? noise(idx*nz+iz) : 0.f) );
	    }
	    // One trace object is reused, so its key and position must be replaced before each put().
	    trc.info().trckey = TrcKey( bid );
	    trc.info().coord = c;
	    if ( !wrr.put(trc) )
		return fail( names[vol], wrr.errMsg() );
	}
	// Checked like put(), so an error reported on closing also fails the build.
	if ( !wrr.close() )
	    return fail( names[vol], wrr.errMsg() );
	summary_.add( BufferString("3D volume '",names[vol],"': ")
		      .add(hs.nrLines()).add(" x ").add(hs.nrTrcs())
		      .add(" traces x ").add(nz).add(" samples") );
    }
    return true;
}

// Registers the geometries first, then writes the traces of the lines to one data set. Positions
// in lines_ and misties_ go together: the same index means the same line, also for the later
// steps.
bool DemoSurvey::makeLines()
{
    const StepInterval<int> ir = setup_.inlrg_, cr = setup_.crlrg_;
    // Turns fractions of the survey ranges into a coordinate: 0 is the first line, 1 the last.
    // Values outside 0-1 lie outside the survey: with inlines 100-300, -0.10 gives inline 80.
    // Fractional positions between bins are allowed.
    auto at = [&]( double fi, double fc )
    {
	return si_.binID2Coord().transform( ir.start + fi*(ir.stop-ir.start),
					    cr.start + fc*(cr.stop-cr.start) );
    };
    // The dz values in the table are meant for time; in depth the model's scale converts them.
    const double zu = setup_.depth_ ? model_->zScale() : 1.;
    // Start and end as fractions of the survey, then the Z shift, phase and amplitude factor
    // planted in the line.
    struct Def { const char* nm; double fi0, fc0, fi1, fc1, dz, ph, amp; };
    // Line A is the reference: no mistie against the 3D.
    const Def defs[] = {
	{ "Line A", -0.10, 0.50, 1.10, 0.50, 0., 0., 1. },
	{ "Line B", 0.45, -0.10, 0.45, 1.10, 0.012, 20., 1.25 },
	{ "Line C", -0.05, 0.05, 1.05, 1.00, -0.008, -30., 0.8 },
	{ "Line D", 0.00, 1.05, 1.08, 0.02, 0.005, 10., 1.1 } };

    // Emptied so that a second build does not add to the lines of the first.
    lines_.clear(); misties_.clear();
    for ( const Def& d : defs )
    {
	Line2D ln;
	ln.name_ = d.nm;
	ln.start_ = at( d.fi0, d.fc0 ); ln.stop_ = at( d.fi1, d.fc1 );
	// Rounding down makes the spacing at least one bin size: a length of 1010 with bin size 25
	// gives 41 traces, 25.25 apart.
	ln.nrtrcs_ = int( ln.start_.distTo(ln.stop_) / setup_.binsize_ ) + 1;
	auto* geom = new Survey::Geometry2D( d.nm );
	for ( int it=0; it<ln.nrtrcs_; it++ )
	{
	    // Places the first and last trace exactly on the line's ends. It divides by the number of
	    // intervals, so a line has to be at least one bin size long.
	    const double f = double(it) / (ln.nrtrcs_-1);
	    // Trace numbers start at 1; the loops that read positions back use the same it+1.
	    geom->add( it+1, Coord( ln.start_.x + f*(ln.stop_.x-ln.start_.x),
				    ln.start_.y + f*(ln.stop_.y-ln.start_.y) ) );
	}
	uiString err;
	ln.geomid_ = Survey::GM().addNewEntry( geom, err );
	// An undefined ID is how a failed registration shows.
	if ( ln.geomid_.isUdf() )
	    return fail( d.nm, err );
	lines_.push_back( ln );
	LineMistie m;
	m.linename_ = d.nm; m.dz_ = d.dz * zu; m.phase_ = d.ph; m.amp_ = d.amp;
	misties_.push_back( m );
    }

    PtrMan<IOObj> ioobj = IOM().createEntry(
			SeisTrc2DTranslatorGroup::ioContext(), sKey2DDataSet() );
    if ( !ioobj ) return fail( "cannot make an entry for", sKey2DDataSet() );
    SeisTrcWriter wrr( ioobj );
    const StepInterval<float> zs = si_.zRange( false );
    const int nz = zs.nrSteps() + 1;
    const double sin2 = std::pow( std::sin(20.*M_PI/180.), 2 );
    std::vector<float> a( nz ), b( nz );
    for ( size_t il=0; il<lines_.size(); il++ )
    {
	const Line2D& ln = lines_[il];
	const LineMistie& m = misties_[il];
	// Tells the shared writer which line follows, before the first trace of that line is put.
	wrr.setLineSampling( ln.geomid_, StepInterval<int>(1,ln.nrtrcs_,1), zs );
	// Read back from the geometry manager by ID, so the traces get the positions that were
	// registered.
	const Survey::Geometry2D* geom =
		Survey::GM().getGeometry( ln.geomid_ )->as2D();
	SeisTrc trc( nz );
	trc.info().sampling.start = zs.start;
	trc.info().sampling.step = zs.step;
	for ( int it=0; it<ln.nrtrcs_; it++ )
	{
	    const Coord c = geom->getPosByTrcNr( it+1 );
	    // The shift, phase and factor enter both parts, so the combined trace carries the complete
	    // mistie.
	    model_->makeTrace( c, zs, a.data(), false, m.dz_, m.phase_, m.amp_ );
	    model_->makeTrace( c, zs, b.data(), true, m.dz_, m.phase_, m.amp_ );
	    // The offset per line keeps the seeds of different lines apart while a line has fewer than
	    // 1000003 samples. For the second line, trace index 2 and sample 3 of 501 give
	    // 2000006+1005 = 2001011.
	    for ( int iz=0; iz<nz; iz++ )
		trc.set( iz, float(a[iz] + sin2*b[iz])
			     + noise((il+1)*1000003 + it*nz + iz) );
	    trc.info().trckey = TrcKey( ln.geomid_, it+1 );
	    trc.info().coord = c;
	    if ( !wrr.put(trc) )
		return fail( ln.name_.buf(), wrr.errMsg() );
	}
	summary_.add( BufferString("2D line '",ln.name_.buf(),"': ")
	    .add(ln.nrtrcs_).add(" traces; mistie dZ ").add(m.dz_)
	    .add(", phase ").add(m.phase_).add(" deg, amplitude x").add(m.amp_) );
    }
    // Closed once, after the last line, since the lines share one writer.
    if ( !wrr.close() )
	return fail( sKey2DDataSet(), wrr.errMsg() );
    summary_.add( BufferString("2D data set '",sKey2DDataSet(),"' with ")
		  .add(int(lines_.size())).add(" lines") );
    return true;
}

// Makes an entry for an object, links the two by key and name, and stores the object. On failure
// err tells why; the caller adds the name of the object.
template <class T>
static bool storeObj( T* obj, const IOObjContext& ctxt, const char* nm,
		      BufferString& err )
{
    // Holds a reference during the call. The callers hold one too, so the object still exists when
    // this one is released.
    RefMan<T> keep( obj );
    PtrMan<IOObj> ioobj = IOM().createEntry( ctxt, nm );
    if ( !ioobj ) { err = "cannot make a data-store entry"; return false; }
    // Set before storing, so that the object already carries the key of its entry.
    obj->setMultiID( ioobj->key() );
    obj->setName( nm );
    uiString msg;
    if ( !obj->storeToEntry(msg) )
	{ err = msg.getFullString(); return false; }
    return true;
}

// Makes one horizon per model layer on the full 3D grid, with two attributes calculated from the
// model and not measured on the volumes.
bool DemoSurvey::makeHorizons()
{
    const TrcKeySampling hs = si_.sampling( false ).hsamp_;
    const double sin2 = std::pow( std::sin(20.*M_PI/180.), 2 );
    for ( int ih=0; ih<model_->nrLayers(); ih++ )
    {
	EM::EMObject* obj = EM::EMM().createTempObject(
					EM::Horizon3D::typeStr() );
	// Also null if no object was made, so one test covers both failures.
	auto* hor = dynamic_cast<EM::Horizon3D*>( obj );
	if ( !hor ) return fail( "cannot make a 3D horizon", "" );
	RefMan<EM::Horizon3D> keep( hor );
	const int ampidx = hor->auxdata.addAuxData( "Amplitude" );
	const int thkidx = hor->auxdata.addAuxData( "Thickness" );
	const LayerModel::Layer& lay = model_->layer( ih );
	for ( od_int64 idx=0; idx<hs.totalNr(); idx++ )
	{
	    const BinID bid = hs.atIndex( idx );
	    const Coord c = si_.transform( bid );
	    const double z = model_->horizonZ( ih, c );
	    hor->setZ( bid, float(z) );
	    // The same sum as in the seismic volume, so the amplitude is constant over a horizon.
	    hor->auxdata.setAuxDataVal( ampidx, TrcKey(bid),
					float(lay.refl_ + sin2*lay.grad_) );
	    // The lowest horizon has nothing below it to measure to, so its thickness is undefined.
	    const double next = ih+1 < model_->nrLayers()
		? model_->horizonZ( ih+1, c ) : mUdf(double);
	    // Tested before the subtraction, which would turn the marker into an ordinary large
	    // number. With a user factor of 1000, horizons at 1.20 and 1.25 give 50.
	    hor->auxdata.setAuxDataVal( thkidx, TrcKey(bid), mIsUdf(next)
		? mUdf(float) : float((next-z)*si_.zDomain().userFactor()) );
	}
	BufferString err;
	if ( !storeObj(hor,EMHorizon3DTranslatorGroup::ioContext(),
		       horizonName(ih).buf(),err) )
	    return fail( horizonName(ih).buf(), err.buf() );
    }
    summary_.add( BufferString("3D horizons: ",model_->nrLayers())
		  .add(" with attributes 'Amplitude' and 'Thickness'") );
    return true;
}

// Uses lines_ and misties_, so makeLines() must have run. One horizon object covers the lines
// together.
bool DemoSurvey::make2DHorizons()
{
    for ( int ih=0; ih<model_->nrLayers(); ih++ )
    {
	EM::EMObject* obj = EM::EMM().createTempObject(
					EM::Horizon2D::typeStr() );
	auto* hor = dynamic_cast<EM::Horizon2D*>( obj );
	if ( !hor ) return fail( "cannot make a 2D horizon", "" );
	RefMan<EM::Horizon2D> keep( hor );
	for ( size_t il=0; il<lines_.size(); il++ )
	{
	    const Line2D& ln = lines_[il];
	    hor->geometry().addLine( ln.geomid_, ln.name_.buf() );
	    const Survey::Geometry2D* geom =
		Survey::GM().getGeometry( ln.geomid_ )->as2D();
	    for ( int it=0; it<ln.nrtrcs_; it++ )
	    {
		const Coord c = geom->getPosByTrcNr( it+1 );
		// Adding the line's shift keeps the picks on the shifted events. In time, 1.200 in the
		// model becomes 1.212 on Line B. Phase and amplitude do not move the picks.
		hor->setZ( ln.geomid_, it+1,
			   float(model_->horizonZ(ih,c) + misties_[il].dz_) );
	    }
	}
	BufferString err;
	if ( !storeObj(hor,EMHorizon2DTranslatorGroup::ioContext(),
		       horizon2DName(ih).buf(),err) )
	    return fail( horizon2DName(ih).buf(), err.buf() );
    }
    summary_.add( BufferString("2D horizons: ",model_->nrLayers())
		  .add(", picked on every line with the line's Z mistie") );
    return true;
}

bool DemoSurvey::makeFault()
{
    EM::EMObject* obj = EM::EMM().createTempObject( EM::Fault3D::typeStr() );
    auto* flt = dynamic_cast<EM::Fault3D*>( obj );
    if ( !flt ) return fail( "cannot make a fault", "" );
    RefMan<EM::Fault3D> keep( flt );
    const StepInterval<float> zr = si_.zRange( false );
    // The sticks run from -half to +half, so they cover the middle 60% of the fault's length.
    const double half = 0.3 * model_->faultLength();
    const int nrsticks = 7, nrknots = 6;
    for ( int is=0; is<nrsticks; is++ )
    {
	// Seven sticks at equal distances; the fourth lies at 0, the middle. The product with a double
	// comes first, so the division is not an integer one.
	const double along = -half + 2*half*is/(nrsticks-1);
	TypeSet<Coord3> knots;
	for ( int ik=0; ik<nrknots; ik++ )
	{
	    // Knots run from 15% to 85% of the Z range: 0.3 to 1.7 for a range of 0 to 2.
	    const double z = zr.start + (0.15 + 0.7*ik/(nrknots-1))
				      * (zr.stop - zr.start);
	    // The fault's position is asked for at each Z, so the sticks follow its slope.
	    knots.add( Coord3(model_->faultTracePoint(along,z),z) );
	}
	flt->geometry().addStick( knots );
    }
    BufferString err;
    if ( !storeObj(flt,EMFault3DTranslatorGroup::ioContext(),sKeyFault(),err) )
	return fail( sKeyFault(), err.buf() );
    summary_.add( BufferString("Fault '",sKeyFault(),"': ").add(nrsticks)
		  .add(" sticks of ").add(nrknots).add(" knots") );
    return true;
}

// Stores two wells with straight tracks and a marker at each horizon the track reaches. The
// markers are calculated from the model, so this step does not need stored horizons.
bool DemoSurvey::makeWells()
{
    const StepInterval<int> ir = setup_.inlrg_, cr = setup_.crlrg_;
    auto at = [&]( double fi, double fc )
    {
	return si_.binID2Coord().transform( ir.start + fi*(ir.stop-ir.start),
					    cr.start + fc*(cr.stop-cr.start) );
    };
    // Wells are in depth: time converts at the model's velocity.
    const double tozdepth = setup_.depth_ ? 1. : 1250.;
    // Fractions for the top and bottom of the track. Equal pairs, as for Well A, make a vertical
    // well; Well B is deviated.
    struct Def { const char* nm; const char* uwi; double fi0, fc0, fi1, fc1; };
    const Def defs[] = { { "Well A", "DEMO-0001", 0.30, 0.30, 0.30, 0.30 },
			 { "Well B", "DEMO-0002", 0.70, 0.60, 0.80, 0.75 } };
    // Depth of the last track point. In a time survey it is 1.8*1250 = 2250.
    const double td = 1.8 * (setup_.depth_ ? model_->zScale() : 1.) * tozdepth;
    for ( const Def& d : defs )
    {
	RefMan<Well::Data> wd = new Well::Data( d.nm );
	wd->info().uwid_ = d.uwi;
	wd->info().welltype_ = OD::OilWell;
	const Coord top = at( d.fi0, d.fc0 ), bot = at( d.fi1, d.fc1 );
	wd->info().surfacecoord_ = top;
	const int nrpts = 20;
	// Includes both ends, so there are 21 points.
	for ( int ip=0; ip<=nrpts; ip++ )
	{
	    const double f = double(ip) / nrpts;
	    wd->track().addPoint( Coord3( top.x + f*(bot.x-top.x),
				  top.y + f*(bot.y-top.y), f*td ) );
	}
	// A marker where the track meets each horizon (bisection along hole).
	const Interval<float> dahrg = wd->track().dahRange();
	for ( int ih=0; ih<model_->nrLayers(); ih++ )
	{
	    // Negative while the track is above the horizon, positive below it. The horizon is taken
	    // at the track's own XY, which matters for the deviated well.
	    auto mismatch = [&]( float dah )
	    {
		const Coord3 p = wd->track().getPos( dah );
		return p.z - model_->horizonZ( ih, p.coord() ) * tozdepth;
	    };
	    float lo = dahrg.start, hi = dahrg.stop;
	    // The horizon must lie between the ends of the track; otherwise the bisection has no
	    // crossing to find, and the well gets no marker for it.
	    if ( mismatch(lo) > 0 || mismatch(hi) < 0 ) continue;
	    // A fixed count makes sure that the loop ends. After 60 halvings the interval is as small
	    // as a float allows.
	    for ( int it=0; it<60; it++ )
	    {
		const float mid = 0.5f * (lo + hi);
		(mismatch(mid) < 0 ? lo : hi) = mid;
	    }
	    // Markers carry the name of the 3D horizon, so the two can be matched by name.
	    wd->markers().add( Well::Marker( horizonName(ih).buf(),
				0.5f*(lo+hi), OD::getRandStdDrawColor() ) );
	}
	PtrMan<IOObj> ioobj = IOM().createEntry(
				WellTranslatorGroup::ioContext(), d.nm );
	if ( !ioobj ) return fail( "cannot make an entry for", d.nm );
	wd->setMultiID( ioobj->key() );
	uiString err;
	if ( !Well::Writer::put(*ioobj,*wd,err) )
	    return fail( d.nm, err );
	summary_.add( BufferString("Well '",d.nm,"': ").add(wd->track().size())
		      .add(" track points, ").add(wd->markers().size())
		      .add(" markers") );
    }
    return true;
}

// The entry takes its name from the set, so the set must be named before the call.
static bool storePickSet( Pick::Set& ps, BufferString& err )
{
    PtrMan<IOObj> ioobj = IOM().createEntry( PickSetTranslatorGroup::ioContext(),
					     ps.name().buf() );
    if ( !ioobj ) { err = "cannot make a data-store entry"; return false; }
    uiString msg;
    if ( !PickSetTranslator::store(ps,ioobj,msg) )
	{ err = msg.getFullString(); return false; }
    return true;
}

// Stores four sets: two closed polygons, an open polyline and loose picks. They need the model but
// none of the stored objects.
bool DemoSurvey::makePickSets()
{
    const StepInterval<int> ir = setup_.inlrg_, cr = setup_.crlrg_;
    auto at = [&]( double fi, double fc )
    {
	return si_.binID2Coord().transform( ir.start + fi*(ir.stop-ir.start),
					    cr.start + fc*(cr.stop-cr.start) );
    };
    const StepInterval<float> zr = si_.zRange( false );
    const double zmid = 0.5 * (zr.start + zr.stop);
    BufferString err;

    RefMan<Pick::Set> outline = new Pick::Set( sKeyOutline() );
    outline->setIsPolygon( true );
    outline->setConnection( Pick::Set::Disp::Close );
    // The corners go round the area in order, so the closing side does not cross another one.
    for ( const auto& f : { std::make_pair(0.1,0.1), std::make_pair(0.9,0.1),
			    std::make_pair(0.9,0.9), std::make_pair(0.1,0.9) } )
	outline->add( Pick::Location(at(f.first,f.second),zmid) );
    if ( !storePickSet(*outline,err) ) return fail( sKeyOutline(), err.buf() );

    RefMan<Pick::Set> contour = new Pick::Set( sKeyContour() );
    contour->setIsPolygon( true );
    contour->setConnection( Pick::Set::Disp::Open );
    for ( int ip=0; ip<12; ip++ )
    {
	// Twelve points from 0 to 1. The crossline fraction starts and ends at 0.5 and bulges to
	// nearly 0.75 halfway.
	const double f = ip / 11.;
	contour->add( Pick::Location( at(0.15+0.7*f,0.5+0.25*std::sin(M_PI*f)),
				      zmid ) );
    }
    if ( !storePickSet(*contour,err) ) return fail( sKeyContour(), err.buf() );

    // Around the fault's trace at the third horizon's level.
    RefMan<Pick::Set> fpoly = new Pick::Set( sKeyFaultPolygon() );
    fpoly->setIsPolygon( true );
    fpoly->setConnection( Pick::Set::Disp::Close );
    // Layer index 2 requires a model with at least three layers. The level at the survey's centre
    // is used for the whole polygon.
    const double zf = model_->horizonZ( 2, at(0.5,0.5) );
    const double half = 0.25 * model_->faultLength(), w = 3*setup_.binsize_;
    const Coord p0 = model_->faultTracePoint( -half, zf );
    const Coord p1 = model_->faultTracePoint( half, zf );
    // Direction along the fault, divided by the distance between the two points to get length 1. n
    // is perpendicular to it, so the corners lie w to either side: a strip six bins wide.
    const Coord d( (p1.x-p0.x)/(2*half), (p1.y-p0.y)/(2*half) );
    const Coord n( d.y, -d.x );
    for ( const auto& c : { Coord(p0.x-w*n.x,p0.y-w*n.y), Coord(p1.x-w*n.x,p1.y-w*n.y),
			    Coord(p1.x+w*n.x,p1.y+w*n.y), Coord(p0.x+w*n.x,p0.y+w*n.y) } )
	fpoly->add( Pick::Location(c,zf) );
    if ( !storePickSet(*fpoly,err) ) return fail( sKeyFaultPolygon(), err.buf() );

    RefMan<Pick::Set> picks = new Pick::Set( sKeyPicks() );
    picks->setIsPolygon( false );
    for ( int ih=0; ih<model_->nrLayers(); ih++ )
    {
	// The same fractions as Well A, so the picks lie where that well meets the horizons.
	const Coord c = at( 0.3, 0.3 );
	picks->add( Pick::Location(c,model_->horizonZ(ih,c)) );
    }
    if ( !storePickSet(*picks,err) ) return fail( sKeyPicks(), err.buf() );

    summary_.add( BufferString("Polygons '",sKeyOutline(),"' and '")
	.add(sKeyFaultPolygon()).add("', polyline '").add(sKeyContour())
	.add("', pick set '").add(sKeyPicks()).add("'") );
    return true;
}

// Stores two random lines in one set, both over the full Z range of the survey.
bool DemoSurvey::makeRandomLines()
{
    Geometry::RandomLineSet rls;
    const StepInterval<int> ir = setup_.inlrg_, cr = setup_.crlrg_;
    auto* rl1 = new Geometry::RandomLine( "Random line 1" );
    // Nodes are placed in steps from the edges. They stay inside the survey if it has at least 10
    // inline steps and 30 crossline steps.
    rl1->addNode( BinID(ir.start+ir.step*5, cr.start+cr.step*5) );
    rl1->addNode( BinID((ir.start+ir.stop)/2, (cr.start+cr.stop)/2) );
    rl1->addNode( BinID(ir.stop-ir.step*5, cr.start+cr.step*20) );
    rl1->setZRange( si_.zRange(false) );
    rls.addLine( rl1 );
    auto* rl2 = new Geometry::RandomLine( "Random line 2" );
    rl2->addNode( BinID(ir.start+ir.step*10, cr.stop-cr.step*10) );
    rl2->addNode( BinID(ir.stop-ir.step*10, cr.stop-cr.step*30) );
    rl2->setZRange( si_.zRange(false) );
    rls.addLine( rl2 );
    PtrMan<IOObj> ioobj = IOM().createEntry(
		RandomLineSetTranslatorGroup::ioContext(), sKeyRandomLines() );
    if ( !ioobj ) return fail( "cannot make an entry for", sKeyRandomLines() );
    uiString err;
    if ( !RandomLineSetTranslator::store(rls,ioobj,err) )
	return fail( sKeyRandomLines(), err );
    summary_.add( BufferString("Random line set '",sKeyRandomLines(),"': 2 lines") );
    return true;
}

// Saves the planted shifts as the known answer to compare with. Keys are numbered from 0 without
// gaps, which readMisties() depends on.
bool DemoSurvey::writeMisties()
{
    IOPar iop( "Demo misties" );
    for ( size_t i=0; i<misties_.size(); i++ )
    {
	const LineMistie& m = misties_[i];
	const BufferString key = IOPar::compKey( "Line", int(i) );
	iop.set( IOPar::compKey(key.buf(),"Name"), m.linename_ );
	iop.set( IOPar::compKey(key.buf(),"dZ"), m.dz_ );
	iop.set( IOPar::compKey(key.buf(),"Phase"), m.phase_ );
	iop.set( IOPar::compKey(key.buf(),"Amplitude"), m.amp_ );
    }
    // readMisties() builds the same path; change both together.
    const BufferString fnm = FilePath( GetDataDir().buf(), "Misc",
				       sKeyMistieFile() ).fullPath();
    if ( !iop.write(fnm.buf(),"Demo misties") )
	return fail( "cannot write the misties", iop.errMsg() );
    summary_.add( BufferString("Planted misties in ",fnm.buf()) );
    return true;
}

// Reads from the current survey's data directory, so it works without a build in the same session.
bool DemoSurvey::readMisties( std::vector<LineMistie>& ms, BufferString& err )
{
    const BufferString fnm = FilePath( GetDataDir().buf(), "Misc",
				       sKeyMistieFile() ).fullPath();
    IOPar iop;
    if ( !iop.read(fnm.buf(),"Demo misties",true) )
	{ err = iop.errMsg(); return false; }
    // The list is kept if the file cannot be read. After a damaged entry it holds the entries
    // before that one.
    ms.clear();
    // The file holds no count: the first number without an entry ends the list.
    for ( int i=0; ; i++ )
    {
	PtrMan<IOPar> sub = iop.subselect( IOPar::compKey("Line",i).buf() );
	if ( !sub || sub->isEmpty() ) break;
	LineMistie m;
	// An entry must have all four values, so a partly filled one is reported and not given
	// defaults.
	if ( !sub->get("Name",m.linename_) || !sub->get("dZ",m.dz_)
	  || !sub->get("Phase",m.phase_) || !sub->get("Amplitude",m.amp_) )
	    { err = BufferString( "damaged entry ", i, " in " ).add( fnm ); return false; }
	ms.push_back( m );
    }
    return true;
}

}
