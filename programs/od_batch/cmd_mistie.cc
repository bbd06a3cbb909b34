// od_batch mistie: the mistie workflow without a user interface. Estimates
// the misties at the crossings of the 2D lines of a 2D seismic data set (and
// at their overlaps with a 3D volume), writes the .mistie file, solves the Z,
// phase and amplitude corrections, writes the .miscor file, applies them to
// a 2D horizon and prints the RMS mistie before and after.

#include "batchcommand.h"

#include "bendpointfinder.h"
#include "emhorizon2d.h"
#include "envvars.h"
#include "file.h"
#include "filepath.h"
#include "ioman.h"
#include "line2dintersection.h"
#include "mistie2d3d.h"
#include "mistieapplyhorizon.h"
#include "mistiecorrectiondata.h"
#include "mistieestimator.h"
#include "seisioobjinfo.h"
#include "seisseldata.h"
#include "survgeom2d.h"
#include "survinfo.h"
#include <cmath>
#include <cstdio>

namespace
{

IOObj* firstEntry( const IOObjContext& ctxt, const char* name )
{
    ManagedObjectSet<IOObj> objs;
    IOM().getEntries( ctxt, objs );
    for ( int idx=0; idx<objs.size(); idx++ )
	if ( !name || !*name || objs[idx]->name() == name )
	    return objs.removeSingle( idx );
    return nullptr;
}

double zRMS( const MistieData& md, const MistieCorrectionData& cor )
{
    double sum = 0;
    int n = 0;
    for ( int idx=0; idx<md.size(); idx++ )
    {
	if ( !(md.getQuality(idx) > 0.f) )
	    continue;
	const double r = md.getZMistieWith( cor, idx );
	sum += r*r;
	n++;
    }
    return n ? std::sqrt( sum/n ) : 0.;
}

} // namespace


// Runs on the current survey; the seismic and horizon names may be empty
// (the first of their kind is taken). Returns 0 on success.
int runMistieWorkflow( const char* seis2dnm, const char* horizonnm,
		       const char* reflinenm, const char* outdir,
		       double* reduction )
{
    PtrMan<IOObj> seis2d = firstEntry( SeisTrc2DTranslatorGroup::ioContext(),
				       seis2dnm );
    if ( !seis2d )
    {
	std::printf( "mistie: no 2D seismic data set in the survey\n" );
	return 1;
    }
    const Seis2DDataSet ds( *seis2d );
    TypeSet<Pos::GeomID> gids;
    ds.getGeomIDs( gids );
    if ( gids.size() < 2 )
    {
	std::printf( "mistie: '%s' holds %d line(s); crossings need two\n",
		     seis2d->name().buf(), gids.size() );
	return 1;
    }

    TextTaskRunner taskr( true );
    BendPointFinder2DGeomSet bpfinder( gids );
    Line2DInterSectionSet crossings;
    Line2DInterSectionFinder isfinder( bpfinder.bendPoints(), crossings );
    if ( !TaskRunner::execute(&taskr,bpfinder)
      || !TaskRunner::execute(&taskr,isfinder) )
    {
	std::printf( "mistie: finding the line crossings failed\n" );
	return 1;
    }

    const StepInterval<float> zrg = SI().zRange( false );
    const Interval<float> zgate( zrg.start, zrg.stop );
    const float maxshift = 20.f * zrg.step;
    MistieEstimatorFromSeismic est( seis2d, crossings, zgate, maxshift, true );
    if ( !TaskRunner::execute(&taskr,est) )
	{ std::printf( "mistie: estimation failed\n" ); return 1; }
    MistieData ties( est.getMisties() );

    BufferString refline( reflinenm );
    PtrMan<IOObj> seis3d = firstEntry( SeisTrcTranslatorGroup::ioContext(),
				       nullptr );
    if ( seis3d )
    {
	Line3DOverlapFinder ovfinder( seis3d.ptr(), bpfinder.bendPoints() );
	if ( TaskRunner::execute(&taskr,ovfinder) )
	{
	    MistieEstimatorFromSeismic2D3D est3d( seis3d, seis2d,
			ovfinder.selData(), zgate, maxshift, 10, true );
	    if ( TaskRunner::execute(&taskr,est3d) )
		ties.add( est3d.getMisties() );
	}
	if ( refline.isEmpty() )
	    refline.add( "3D_" ).add( seis3d->name() );
    }
    if ( refline.isEmpty() )
	refline = Survey::GM().getName( gids[0] );

    int nrmeasured = 0;
    for ( int idx=0; idx<ties.size(); idx++ )
	if ( ties.getQuality(idx) > 0.f ) nrmeasured++;
    std::printf( "Ties: %d (%d measured) on %d lines, data set '%s'\n",
		 ties.size(), nrmeasured, gids.size(), seis2d->name().buf() );

    BufferString dir( outdir );
    if ( dir.isEmpty() )
	dir = FilePath( IOM().surveyDir().buf(), MistieData::defDirStr() )
		.fullPath();
    File::createDir( dir );
    const BufferString misfnm = FilePath( dir.buf(), "misties.mistie" )
					.fullPath();
    if ( !ties.write(misfnm) )
    {
	std::printf( "mistie: %s\n", ties.errMsg().buf() );
	return 1;
    }

    MistieCorrectionData cor;
    const BufferStringSet refs( { refline.buf() } );
    cor.computeZCor( ties, refs, 0.3f, 200, 0.75f, 1e-4f );
    cor.computePhaseCor( ties, refs, 0.3f, 200, 0.75f, 1e-3f );
    cor.computeAmpCor( ties, refs, 0.3f, 200, 0.75f, 1e-5f );
    const BufferString corfnm = FilePath( dir.buf(), "misties.miscor" )
					.fullPath();
    if ( !cor.write(corfnm) )
    {
	std::printf( "mistie: %s\n", cor.errMsg().buf() );
	return 1;
    }

    const double before = zRMS( ties, MistieCorrectionData() );
    const double after = zRMS( ties, cor );
    const double red = before > 0 ? 1. - after/before : 0.;
    if ( reduction ) *reduction = red;
    std::printf( "Reference: %s\nRMS Z mistie before: %g %s, after: %g %s "
		 "(%.1f%% less)\nTies: %s\nCorrections: %s\n", refline.buf(),
		 before, SI().zDomain().unitStr(), after,
		 SI().zDomain().unitStr(), 100.*red, misfnm.buf(),
		 corfnm.buf() );
    for ( int idx=0; idx<cor.size(); idx++ )
	std::printf( "  %-24s Z %9.3f  phase %8.2f  amplitude %7.4f\n",
		     cor.getDataName(idx).buf(), cor.getZCor(idx),
		     cor.getPhaseCor(idx), cor.getAmpCor(idx) );

    PtrMan<IOObj> hor = firstEntry( EMHorizon2DTranslatorGroup::ioContext(),
				    horizonnm );
    if ( hor )
    {
	PtrMan<IOObj> outhor = IOM().createEntry(
		EMHorizon2DTranslatorGroup::ioContext(),
		BufferString(hor->name()," mistie corrected") );
	MistieApplyToHorizon2D apply( hor->key(),
				      outhor ? outhor->key() : MultiID::udf(),
				      gids, corfnm );
	const bool ok = outhor && TaskRunner::execute( &taskr, apply );
	std::printf( "Horizon '%s': %s\n", hor->name().buf(),
		     ok ? "corrected copy written" : "correction FAILED" );
	if ( !ok ) return 1;
    }
    else
	std::printf( "No 2D horizon in the survey: no horizon corrected\n" );
    return 0;
}


static int mistieCmd( int argc, char** argv )
{
    BufferString dataroot( GetBaseDataDir() ), survnm( GetSurveyName() );
    BufferString seisnm, hornm, refnm, outdir;
    for ( int idx=1; idx<argc; idx++ )
    {
	const BufferString arg( argv[idx] );
	const bool hasval = idx+1 < argc;
	if ( arg == "--seis" && hasval ) seisnm = argv[++idx];
	else if ( arg == "--horizon" && hasval ) hornm = argv[++idx];
	else if ( arg == "--ref" && hasval ) refnm = argv[++idx];
	else if ( arg == "--out" && hasval ) outdir = argv[++idx];
	else if ( arg == "--dataroot" && hasval ) dataroot = argv[++idx];
	else if ( arg == "--survey" && hasval ) survnm = argv[++idx];
	else
	{
	    std::fprintf( stderr, "mistie: unknown argument '%s'\n", argv[idx] );
	    return 2;
	}
    }
    if ( dataroot.isEmpty() || survnm.isEmpty() )
    {
	std::fprintf( stderr, "mistie: no survey (--dataroot, --survey)\n" );
	return 2;
    }
    BufferString errmsg;
    if ( !IOM().setSurvey(dataroot,survnm,errmsg) )
    {
	std::fprintf( stderr, "mistie: cannot open survey '%s': %s\n",
		      survnm.buf(), errmsg.buf() );
	return 1;
    }
    return runMistieWorkflow( seisnm, hornm, refnm, outdir, nullptr );
}

static Batch::CommandAdder mistieadder( "mistie",
	"mistie [--dataroot D --survey S] [--seis 2DNAME] [--horizon 2DHOR] [--ref LINE] [--out DIR]\n"
	"                        estimate, solve and apply mistie corrections on a survey",
	mistieCmd, 600 );
