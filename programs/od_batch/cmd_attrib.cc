// od_batch attrib: computes one attribute into a new data set.
//
//   od_batch attrib ATTRIB [key=value ...] -i INPUT [-i INPUT ...] -o OUTPUT
//   od_batch attrib SETFILE [-a USERREF] -o OUTPUT
//   options: --survey DATAROOT SURVEY   (default: the current survey)
//            --2d                       inputs and output are 2D data sets
//            --line NAME                2D: a line to compute (repeatable)
//            --inl A,B[,S] --crl A,B[,S] --trc A,B[,S] --z A,B (Z in ms or
//            depth units as shown)      subselection
//            --threads N
//            --overwrite                replace an existing output (in
//                                       one step, when the new data is
//                                       complete)
//            --output N                 the output to compute (index); by
//                                       default the set file's selected
//                                       one, or 0
// The inputs are data set names of the survey, in the attribute's input
// order. In a set file, stored inputs are data-store keys or data set
// names; the target is the description with the user reference given (by
// default the last one that is not stored).

#include "attribfactory.h"
#include "attribseisio.h"
#include "batchcommand.h"
#include "envvars.h"
#include "errmsg.h"
#include "file.h"
#include "ioman.h"
#include "outputclaim.h"
#include "paralleltask.h"
#include "plugins.h"
#include "seisioobjinfo.h"
#include "survgeom2d.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>

using namespace Attrib;

namespace
{

// Puts an optional argument behind the message, with the separating blank only when there is one.
// It returns 1 so that callers can write "return fail(...)" for errors in the run; mistakes on the
// command line end with 2 in attribCmd instead.
int fail( const char* msg, const char* arg=nullptr )
{
    std::fprintf( stderr, "attrib: %s%s%s\n", msg, arg ? " " : "",
		  arg ? arg : "" );
    return 1;
}

bool parseRange( const char* txt, double& a, double& b, double& s )
{
    BufferStringSet parts;
    BufferString cur;
    for ( const char* p=txt; ; p++ )
    {
	if ( !*p || *p == ',' ) { parts.add( cur ); cur.setEmpty(); }
	else cur.add( *p );
	if ( !*p ) break;
    }
    if ( parts.size() < 2 || parts.size() > 3 ) return false;
    if ( !OD::parseNum(parts[0].buf(),a) || !OD::parseNum(parts[1].buf(),b)
      || !std::isfinite(a) || !std::isfinite(b) )
	return false;
    s = mUdf(double);
    return parts.size() < 3
	|| ( OD::parseNum(parts[2].buf(),s) && std::isfinite(s) );
}

// An inline, crossline or trace range: whole numbers, start first, a
// positive step (default: the data's); cut to the range the data holds, on
// its own step. False with a message naming the option when it is not a
// range, is reversed, or nothing is left.
bool clippedRange( const char* opt, const char* txt,
		   const StepInterval<int>& avail, const char* availwhat,
		   StepInterval<int>& rg, BufferString& err )
{
    double s0, s1, st;
    if ( !parseRange(txt,s0,s1,st) || s0 != std::floor(s0)
      || s1 != std::floor(s1) || (!mIsUdf(st) && st != std::floor(st)) )
    {
	err = BufferString( "bad range ", opt, " ", txt,
			    ": give whole numbers START,STOP[,STEP]" );
	return false;
    }
    if ( s0 > s1 )
    {
	err = BufferString( opt, " ", txt, " is reversed: give the start"
			    " first" );
	return false;
    }
    if ( !mIsUdf(st) && !(st >= 1 && st <= 1e6) )
    {
	err = BufferString( opt, " ", txt, ": the step must be 1 to 1000000" );
	return false;
    }
    const int step = mIsUdf(st) ? std::max( avail.step, 1 ) : int( st );
    // Far outside the data is as empty as just outside it
    const double lo = double(avail.start) - step, hi = double(avail.stop) + step;
    rg.start = int( std::max(lo,std::min(hi,s0)) );
    rg.stop = int( std::max(lo,std::min(hi,s1)) );
    rg.step = step;
    if ( rg.start < avail.start )
	rg.start += ( (avail.start - rg.start + step - 1) / step ) * step;
    if ( rg.stop > avail.stop )
	rg.stop = avail.stop;
    if ( rg.start > rg.stop )
    {
	err = BufferString( opt, " ", txt, " holds nothing of ", availwhat,
			    " (" ).add( avail.start ).add( "-" )
			    .add( avail.stop ).add( ")" );
	return false;
    }
    rg.stop = rg.start + ( (rg.stop - rg.start) / step ) * step;
    return true;
}

const char* seisGroup( bool is2d )
{
    return is2d ? SeisTrc2DTranslatorGroup::sGroupName()
		: SeisTrcTranslatorGroup::sGroupName();
}

// "a, b, c" or "none".
BufferString dataSetNames( bool is2d )
{
    ManagedObjectSet<IOObj> objs;
    IOM().getEntries( is2d ? SeisTrc2DTranslatorGroup::ioContext()
			   : SeisTrcTranslatorGroup::ioContext(), objs );
    BufferStringSet nms;
    for ( const IOObj* obj : objs )
	nms.add( obj->name() );
    return nms.isEmpty() ? BufferString( "none" ) : nms.cat( ", " );
}

// A data-store key, or the name of a data set of the survey.
BufferString storedKey( const char* nmorkey, bool is2d, BufferString& err )
{
    MultiID key;
    if ( key.fromString(nmorkey) && IOM().isPresent(key) )
	return key.toString();
    PtrMan<IOObj> ioobj = IOM().getLocal( nmorkey, seisGroup(is2d) );
    if ( !ioobj )
    {
	err = BufferString( "no ", is2d ? "2D data set" : "volume", " named '",
			    nmorkey, "' in the survey; it has: " )
	    .add( dataSetNames(is2d) );
	return BufferString();
    }
    return ioobj->key().toString();
}

struct Args
{
    BufferString	dataroot_, survey_;
    BufferString	def_;		// attribute name or set file
    BufferStringSet	pars_;		// key=value
    BufferStringSet	inputs_;
    BufferString	output_, userref_;
    bool		is2d_ = false;
    BufferStringSet	lines_;
    BufferString	inl_, crl_, trc_, z_;
    int			nrthreads_ = 0;
    int			outidx_ = -1;
    bool		overwrite_ = false;
};

const int cMaxThreads = 1024;

bool parseArgs( int argc, char** argv, Args& a, BufferString& err )
{
    for ( int idx=1; idx<argc; idx++ )
    {
	const BufferString arg( argv[idx] );
	auto next = [&]( const char* what ) -> const char*
	{
	    if ( idx+1 >= argc )
		{ err = BufferString( arg.buf(), " needs ", what ); return nullptr; }
	    // "-o --survey ..." is a forgotten value, not a name
	    if ( BufferString(argv[idx+1]).startsWith("--") )
	    {
		err = BufferString( arg.buf(), " needs ", what, " before '" )
			.add( argv[idx+1] ).add( "'" );
		return nullptr;
	    }
	    return argv[++idx];
	};
	// An option given again must say the same.
	auto once = [&]( BufferString& field, const char* what ) -> bool
	{
	    const char* val = next( what );
	    if ( !val ) return false;
	    if ( !field.isEmpty() && field != val )
	    {
		err = BufferString( arg.buf(), " is given twice, as '",
				    field.buf(), "' and as '" )
		    .add( val ).add( "'" );
		return false;
	    }
	    field = val;
	    return true;
	};
	const char* v = nullptr;
	if ( arg == "--survey" )
	{
	    if ( !once(a.dataroot_,"a data root and a survey") ) return false;
	    if ( !once(a.survey_,"a survey name") ) return false;
	}
	else if ( arg == "-i" ) { if ( !(v=next("a data set")) ) return false; a.inputs_.add( v ); }
	else if ( arg == "-o" ) { if ( !once(a.output_,"a name") ) return false; }
	else if ( arg == "-a" ) { if ( !once(a.userref_,"a user reference") ) return false; }
	else if ( arg == "--2d" ) a.is2d_ = true;
	else if ( arg == "--overwrite" ) a.overwrite_ = true;
	else if ( arg == "--line" )
	{
	    if ( !(v=next("a line name")) ) return false;
	    a.lines_.addIfNew( v );
	}
	else if ( arg == "--inl" ) { if ( !once(a.inl_,"a range") ) return false; }
	else if ( arg == "--crl" ) { if ( !once(a.crl_,"a range") ) return false; }
	else if ( arg == "--trc" ) { if ( !once(a.trc_,"a range") ) return false; }
	else if ( arg == "--z" ) { if ( !once(a.z_,"a range") ) return false; }
	else if ( arg == "--threads" )
	{
	    // Each thread builds the attribute's providers of its own
	    if ( !(v=next("a number")) || !OD::parseNum(v,a.nrthreads_)
	      || a.nrthreads_ < 0 || a.nrthreads_ > cMaxThreads )
	    {
		err = BufferString( "--threads needs a number of threads, 0 to ",
				    cMaxThreads, " (0: one per processor)" );
		return false;
	    }
	}
	else if ( arg == "--output" )
	{
	    if ( !(v=next("an output index")) || !OD::parseNum(v,a.outidx_)
	      || a.outidx_ < 0 )
		{ err = "--output needs an output index"; return false; }
	}
	else if ( arg.startsWith("-") )
	    { err = BufferString( "unknown option ", arg.buf() ); return false; }
	else if ( a.def_.isEmpty() ) a.def_ = arg;
	else if ( arg.contains('=') ) a.pars_.add( arg );
	else { err = BufferString( "unexpected '", arg.buf(), "'" ); return false; }
    }
    if ( a.def_.isEmpty() ) { err = "no attribute or set file given"; return false; }
    if ( a.output_.isEmpty() ) { err = "no output name given (-o)"; return false; }
    if ( BufferString(a.output_).trimBlanks().isEmpty() )
	{ err = "the output name (-o) is blank"; return false; }
    return true;
}

// Makes the description set and finds the target in it.
bool buildSet( const Args& a, DescSet& ds, DescID& target, BufferString& err )
{
    if ( File::isFile(a.def_.buf()) )
    {
	// The set file holds the parameters and inputs: given ones would
	// silently not count
	if ( !a.pars_.isEmpty() || !a.inputs_.isEmpty() )
	{
	    err = BufferString( "the set file '", a.def_.buf(), "' holds its"
		" own parameters and inputs; '" )
		.add( a.pars_.isEmpty() ? BufferString("-i ",a.inputs_.get(0))
					: a.pars_.get(0) )
		.add( "' is for an attribute given by name" );
	    return false;
	}
	uiString uerr;
	if ( !ds.load(a.def_.buf(),uerr) )
	    { err = uerr.getFullString(); return false; }
	if ( ds.is2D() != a.is2d_ )
	{
	    err = BufferString( "the set file is for ", ds.is2D() ? "2D" : "3D",
				" data; use ", ds.is2D() ? "--2d" : "no --2d" );
	    return false;
	}
	for ( int idx=0; idx<ds.size(); idx++ )
	{
	    Desc& d = *ds.desc( idx );
	    if ( !d.isStored() ) continue;
	    const BufferString key = storedKey( d.getStoredIDStr().buf(),
						a.is2d_, err );
	    if ( key.isEmpty() ) return false;
	    d.getValParam( Desc::sKeyID() )->setValue( key.buf() );
	}
	if ( !a.userref_.isEmpty() )
	{
	    int nrnamed = 0;
	    for ( int idx=0; idx<ds.size(); idx++ )
		if ( a.userref_ == ds.desc(idx)->userRef() )
		    nrnamed++;
	    if ( nrnamed > 1 )
	    {
		err = BufferString( "the set file '", a.def_.buf(), "' has ")
		    .add( nrnamed ).add( " attributes named '" )
		    .add( a.userref_ ).add( "'; -a cannot tell which" );
		return false;
	    }
	    target = ds.getID( a.userref_.buf() );
	}
	else
	    for ( int idx=ds.size()-1; idx>=0 && !target.isValid(); idx-- )
		if ( !ds.desc(idx)->isStored() ) target = ds.getID( idx );
	if ( !target.isValid() )
	{
	    BufferStringSet refs;
	    for ( int idx=0; idx<ds.size(); idx++ )
		if ( !ds.desc(idx)->isStored() )
		    refs.add( ds.desc(idx)->userRef() );
	    err = a.userref_.isEmpty()
		? BufferString( "no attribute to compute in the set file" )
		: BufferString( "no attribute '", a.userref_.buf(),
				"' in the set file" );
	    err.add( "; it has: " )
	       .add( refs.isEmpty() ? BufferString("none") : refs.cat(", ") );
	    return false;
	}
	return true;
    }

    if ( !PF().hasDesc(a.def_.buf()) )
    {
	BufferStringSet nms; PF().getAttribNames( nms );
	err = BufferString( "unknown attribute '", a.def_.buf(),
			    "'; available: ", nms.cat(", ").buf() );
	return false;
    }
    ds.setIs2D( a.is2d_ );
    target = ds.createDesc( a.def_.buf(), a.output_.buf() );
    Desc& d = *ds.getDesc( target );
    // Values may hold blanks (an enum label): set each one as it is.
    std::map<std::string,std::string> given;
    for ( const auto& par : a.pars_ )
    {
	const std::string& kv = par.stdStr();
	const size_t eq = kv.find( '=' );
	const BufferString key( kv.substr(0,eq) ), val( kv.substr(eq+1) );
	Param* p = d.getParam( key.buf() );
	if ( !p )
	{
	    BufferStringSet keys;
	    for ( int ip=0; ip<d.nrParams(); ip++ )
		keys.add( d.getParam(ip)->getKey() );
	    err = BufferString( "'", a.def_.buf(), "' has no parameter '",
				key.buf(), "'; it has: " ).add( keys.cat(", ") );
	    return false;
	}
	const auto prev = given.find( key.stdStr() );
	if ( prev != given.end() && prev->second != val.stdStr() )
	{
	    err = BufferString( a.def_.buf(), ": parameter '", key.buf(),
				"' is given twice, as '" )
		.add( prev->second.c_str() ).add( "' and as '" )
		.add( val ).add( "'" );
	    return false;
	}
	given[key.stdStr()] = val.stdStr();
	if ( !p->setCompositeValue(val.buf()) )
	{
	    err = d.badValueMsg( key.buf(), val.buf(),
				 Desc::valueForm(*p).buf() ).getFullString();
	    return false;
	}
	// A number at the host's undefined mark (1e30) or beyond would be
	// taken for "not given" and computed with the default
	const ValParam* vp = dynamic_cast<const ValParam*>( p );
	for ( int iv=0; vp && vp->kind()!=ValParam::Text
			&& iv<vp->nrValues(); iv++ )
	    if ( vp->isUdf(iv) )
	    {
		const BufferString form( Desc::valueForm(*p),
					 ", each below 1e30 in size" );
		err = d.badValueMsg( key.buf(), val.buf(), form.buf() )
			.getFullString();
		return false;
	    }
    }
    d.updateParams();
    if ( a.inputs_.size() != d.nrInputs() )
    {
	err = BufferString( "'", a.def_.buf(), "' takes ", d.nrInputs(),
			    " input(s), " ).add( a.inputs_.size() ).add( " given" );
	for ( int inp=0; inp<d.nrInputs(); inp++ )
	    err.add( inp ? ", " : ": " ).add( d.inputSpec(inp).getDesc() );
	return false;
    }
    for ( int inp=0; inp<d.nrInputs(); inp++ )
    {
	const BufferString key = storedKey( a.inputs_[inp].buf(), a.is2d_, err );
	if ( key.isEmpty() ) return false;
	d.setInput( inp, ds.getDesc(ds.getStoredID(key.buf(),0,
						   a.inputs_[inp].buf())) );
    }
    return true;
}

// The subselection, cut to what the input (tkzs: the first stored input's
// ranges, or the survey's) holds: nothing left, a reversed range or a
// trace range without a line is refused, naming the range.
bool setSubselection( const Args& a, const TrcKeyZSampling& tkzs,
		      const MultiID& inputkey, Engine& eng, BufferString& err )
{
    if ( !a.is2d_ && (!a.lines_.isEmpty() || !a.trc_.isEmpty()) )
	{ err = "--line and --trc are for 2D data (give --2d)"; return false; }
    if ( a.is2d_ && (!a.inl_.isEmpty() || !a.crl_.isEmpty()) )
	{ err = "--inl and --crl are for 3D data; use --line and --trc";
	  return false; }
    if ( !a.trc_.isEmpty() && a.lines_.isEmpty() )
	{ err = BufferString( "--trc ", a.trc_.buf(), " needs the line it is"
			      " on (--line NAME)" ); return false; }

    if ( !a.z_.isEmpty() )
    {
	double s0, s1, st;
	if ( !parseRange(a.z_.buf(),s0,s1,st) || !mIsUdf(st) )
	    { err = BufferString( "bad Z range ", a.z_.buf(),
				  ": give numbers START,STOP (the Z step is"
				  " the input's)" ); return false; }
	if ( s0 > s1 )
	    { err = BufferString( "--z ", a.z_.buf(), " is reversed: give the"
				  " start first" ); return false; }
	const double f = SI().zDomain().userFactor();
	for ( int src=0; src<2; src++ )
	{
	    Interval<float> zrg( src ? tkzs.zsamp_ : SI().zRange(false) );
	    zrg.sort();
	    const double eps = 1e-3 * SI().zStep();
	    if ( s0/f <= zrg.stop + eps && s1/f >= zrg.start - eps )
		continue;
	    err = BufferString( "--z ", a.z_.buf(), " lies outside the ",
				src ? "input's" : "survey's", " Z range " )
		.add( toString(zrg.start*f) ).add( "," )
		.add( toString(zrg.stop*f) ).add( " " )
		.add( SI().zDomain().unitStr() ).add( "; nothing is left" );
	    return false;
	}
	Interval<float> zrg( tkzs.zsamp_ );
	zrg.sort();
	const double z0 = std::max( s0/f, double(zrg.start) );
	const double z1 = std::min( s1/f, double(zrg.stop) );
	// Between two samples of the input nothing is left either
	const double zstep = tkzs.zsamp_.step > 0 ? tkzs.zsamp_.step
						  : SI().zStep();
	const double firstz = zrg.start + zstep
		* std::ceil( (z0 - zrg.start) / zstep - 1e-3 );
	if ( firstz > z1 + 1e-3*zstep )
	{
	    err = BufferString( "--z ", a.z_.buf(), " holds no sample of the"
				" input (Z step " ).add( toString(float(zstep*f)) )
		.add( " " ).add( SI().zDomain().unitStr() )
		.add( "); nothing is left" );
	    return false;
	}
	eng.setZRange( StepInterval<float>( float(z0), float(std::max(z0,z1)),
					    SI().zStep() ) );
    }

    if ( !a.is2d_ )
    {
	if ( a.inl_.isEmpty() && a.crl_.isEmpty() )
	    return true;
	TrcKeyZSampling sel( tkzs );
	for ( int dim=0; dim<2; dim++ )
	{
	    const BufferString& txt = dim ? a.crl_ : a.inl_;
	    if ( txt.isEmpty() ) continue;
	    const StepInterval<int> avail = dim ? tkzs.hsamp_.trcRange()
						: tkzs.hsamp_.lineRange();
	    StepInterval<int> rg;
	    if ( !clippedRange(dim ? "--crl" : "--inl",txt.buf(),avail,
			       dim ? "the input's crosslines"
				   : "the input's inlines",rg,err) )
		return false;
	    if ( dim ) { sel.hsamp_.setTrcRange( rg ); sel.hsamp_.step_.crl() = rg.step; }
	    else { sel.hsamp_.setLineRange( rg ); sel.hsamp_.step_.inl() = rg.step; }
	}
	eng.setSampling( sel );
	return true;
    }

    for ( const auto& ln : a.lines_ )
    {
	const Pos::GeomID g = Survey::GM().getGeomID( ln.buf() );
	const Survey::Geometry* geom = g.isUdf() ? nullptr
				     : Survey::GM().getGeometry( g );
	const Survey::Geometry2D* geom2d = geom ? geom->as2D() : nullptr;
	if ( !geom2d )
	{
	    BufferStringSet nms; TypeSet<Pos::GeomID> ids;
	    SeisIOObjInfo::getLinesWithData( nms, ids );
	    err = BufferString( "no 2D line '", ln.buf(), "'; lines with data: " )
		.add( nms.isEmpty() ? BufferString("none") : nms.cat(", ") );
	    return false;
	}
	PtrMan<IOObj> inpobj = inputkey.isUdf() ? nullptr
						: IOM().get( inputkey );
	if ( inpobj )
	{
	    const Seis2DDataSet inpds( *inpobj );
	    if ( !inpds.isPresent(g) )
	    {
		BufferStringSet nms;
		inpds.getLineNames( nms );
		err = BufferString( "line '", ln.buf(), "' is not in the input '",
				    inpobj->name().buf(), "'; it has: " )
		    .add( nms.isEmpty() ? BufferString("none")
					: nms.cat(", ") );
		return false;
	    }
	}
	if ( a.trc_.isEmpty() )
	    { eng.addLine( g, nullptr ); continue; }
	StepInterval<int> rg;
	const BufferString what( "the traces of line '", ln.buf(), "'" );
	if ( !clippedRange("--trc",a.trc_.buf(),geom2d->trcNrRange(),
			   what.buf(),rg,err) )
	    return false;
	eng.addLine( g, &rg );
    }
    return true;
}


// One progress line, rewritten in place on a terminal; called from the
// engine's threads. The last position done is no proof of success: 100% is
// told only once the task has ended well.
class ProgressLine : public TaskRunner, public TaskObserver
{
public:
    bool execute( Task& t ) override
    {
	t.setObserver( this );
	const bool res = t.execute();
	t.setObserver( nullptr );
	cancelled_ = t.getState() == Task::Stop;
	std::lock_guard<std::mutex> lock( lock_ );
	if ( res && !cancelled_ && alldone_ > 0 )
	    print( t, 100, alldone_, alldone_ );
	if ( lastpct_ >= 0 ) std::fprintf( stderr, "\n" );
	return res;
    }
    void progressed( Task& t, od_int64 nrdone ) override
    {
	const od_int64 total = t.totalNr();
	if ( total <= 0 ) return;
	std::lock_guard<std::mutex> lock( lock_ );
	if ( nrdone >= total )
	    { alldone_ = total; return; }
	const int pct = int( 100 * nrdone / total );
	if ( pct <= lastpct_ ) return;
	print( t, pct, nrdone, total );
    }
protected:
    void print( Task& t, int pct, od_int64 nrdone, od_int64 total )
    {
	lastpct_ = pct;
	std::fprintf( stderr, "\r  %s: %3d%% (%lld of %lld traces)",
		      t.name().buf(), pct, (long long)nrdone,
		      (long long)total );
	std::fflush( stderr );
    }

    std::mutex	lock_;
    int		lastpct_ = -1;
    od_int64	alldone_ = 0;	//!< the total, once every position was done
};

} // namespace


static int attribCmd( int argc, char** argv )
{
    Args a;
    BufferString err;
    if ( !parseArgs(argc,argv,a,err) )
    {
	std::fprintf( stderr, "attrib: %s\n", err.buf() );
	return 2;
    }
    BufferString dataroot( a.dataroot_.isEmpty() ? GetBaseDataDir()
						 : a.dataroot_ );
    BufferString survnm( a.survey_.isEmpty() ? GetSurveyName() : a.survey_ );
    if ( dataroot.isEmpty() || survnm.isEmpty() )
	return fail( "no survey (use --survey DATAROOT SURVEY)" );
    BufferString serr;
    if ( !IOM().setSurvey(dataroot,survnm,serr) )
	return fail( "cannot open the survey:", serr.buf() );

    Batch::loadAllPlugins( false );
    if ( a.nrthreads_ > 0 ) Threads::setNrThreads( a.nrthreads_ );

    DescSet ds( a.is2d_ );
    DescID target;
    if ( !buildSet(a,ds,target,err) )
	return fail( err.buf() );
    if ( a.outidx_ >= 0 )
    {
	Desc& td = *ds.getDesc( target );
	if ( a.outidx_ >= td.nrOutputs() )
	    return fail( BufferString("'",td.userRef(),"' has ")
			    .add( td.nrOutputs() ).add( " output(s); no output " )
			    .add( a.outidx_ ).buf() );
	td.selectOutput( a.outidx_ );
    }

    // The first stored input's ranges, cut to the subselection.
    TrcKeyZSampling tkzs( false );
    bool hasinputrg = false;
    MultiID inputkey;
    for ( int idx=0; idx<ds.size() && !hasinputrg; idx++ )
	if ( ds.desc(idx)->isStored() )
	{
	    SeisIOObjInfo info( ds.desc(idx)->getStoredID() );
	    hasinputrg = info.isOK() && info.getRanges( tkzs );
	    if ( hasinputrg ) inputkey = ds.desc(idx)->getStoredID();
	}

    if ( !hasinputrg ) tkzs = SI().sampling( false );
    uiString verr;
    if ( !Engine::checkValues(ds,target,verr) )
	return fail( verr.getFullString() );

    Engine eng( ds, target );
    if ( !setSubselection(a,tkzs,inputkey,eng,err) )
	return fail( err.buf() );

    // Claimed before the work: a second run for the name is refused now
    const OutputClaim claim( a.is2d_ ? SeisTrc2DTranslatorGroup::ioContext()
				     : SeisTrcTranslatorGroup::ioContext(),
			     a.output_.buf(), a.overwrite_ );
    if ( claim.exists() )
	return fail( BufferString("the output '",a.output_,"' exists")
			.add( claim.isBeingMade() ? " (another run is making it)"
						  : "" )
			.add( "; give --overwrite to replace it" ).buf() );
    if ( !claim.isOK() )
	return fail( BufferString("cannot make the output entry '",a.output_,
			"': ").add(claim.errMsg()).buf() );
    const IOObj* out = claim.ioObj();
    eng.setOutput( new SeisOutputSink(*out) );
    eng.setName( BufferString("Computing ",ds.getDesc(target)->userRef()) );

    ProgressLine taskr;
    bool ok;
    {
	Batch::StopScope stopscope( eng );
	ok = TaskRunner::execute( &taskr, eng );
    }
    if ( !ok )
    {
	// The claim takes a new entry without data along
	return fail( eng.errMsg().isEmpty() ? "computation failed"
					    : eng.errMsg().getFullString() );
    }
    std::printf( "Wrote '%s' (%s): %lld traces, %lld position(s) without "
		 "result, Z %g-%g step %g\n", a.output_.buf(),
		 out->key().toString().buf(),
		 (long long)(eng.totalNr()-eng.nrFailedPositions()),
		 (long long)eng.nrFailedPositions(),
		 eng.outputZSampling().start, eng.outputZSampling().stop,
		 eng.outputZSampling().step );
    return 0;
}

static Batch::CommandAdder attribadder( "attrib",
	"attrib ATTRIB|SETFILE [key=value ...] -i IN ... -o OUT [--overwrite] [--output N] [--2d] [--line L] [--inl A,B] [--crl A,B] [--trc A,B] [--z A,B] [--survey ROOT NAME]  compute an attribute into a new data set",
	attribCmd, 40 );
