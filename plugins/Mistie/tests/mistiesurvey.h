/*
 * Builds a temporary survey on disk in which the misties between the lines are known in advance.
 * make() fills the planted table, makes the survey current, adds the line geometries and then
 * writes the seismic data and the horizons; the writers need all of that to be in place. The
 * stored keys let a test open what was written, and expected() derives the differences from the
 * same table that shaped the data. The object owns the directory and removes it when destroyed, so
 * it must outlive every use of the survey.
 */
#pragma once
// A small survey with a 3D volume and three crossing 2D lines whose traces
// carry planted Z shifts, phase rotations and amplitude scalars per line
// (made with the platform's analytic rotate-and-shift), plus 2D and 3D
// horizons shifted the same way.

#include "emhorizon2d.h"
#include "emhorizon3d.h"
#include "emmanager.h"
#include "file.h"
#include "ioman.h"
#include "seistrc.h"
#include "seistrcwriter.h"
#include "survgeom2d.h"
#include "surveyfixture.h"
#include "survinfo.h"
#include "synthmodel.h"

#include <gtest/gtest.h>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace MistieTest
{

// The values are filled in by position with brace lists, so changing the order of the fields would
// silently change what is planted.
struct Planted
{
    double	shift_;		// samples, positive deeper
    double	phase_;		// degrees
    double	scale_;
};

const float cSr = 0.004f;

// The three events lie at 0.30, 0.45 and 0.62 s, the middle one with reversed polarity. With nrz_
// at 251 the trace runs to 1 s and holds all of them.
inline std::vector<float> baseTrace( int n )
{
    std::vector<float> v( n );
    for ( int idx=0; idx<n; idx++ )
    {
	const double t = idx * cSr;
	v[idx] = float( Synth::ricker(t-0.30,25.) - 0.7*Synth::ricker(t-0.45,25.)
			+ 0.5*Synth::ricker(t-0.62,30.) );
    }
    return v;
}

inline std::vector<float> plantedTrace( int n, const Planted& p )
{
    std::vector<float> v = baseTrace( n );
    // Phase comes before shift in this call, the reverse of the order in Planted.
    Synth::rotateAndShift( v, p.phase_, p.shift_ );
    for ( auto& s : v ) s *= float( p.scale_ );
    return v;
}


class Survey3Lines
{
public:
    BufferString		root_;
    std::vector<Pos::GeomID>	gids_;
    std::vector<std::string>	names_ { "Line A", "Line B", "Line C 3" };
    std::map<std::string,Planted> planted_;
    MultiID			seis2dkey_, seis3dkey_, hor2dkey_, hor3dkey_;
    std::string			seis3dname_ = "Cube 3D";
    int				nrz_ = 251;

    bool make( bool withhorizons=true )
    {
	// Line A is left as it is, so misties relative to it are simply the values of the other line.
	planted_["Line A"] = { 0., 0., 1. };
	planted_["Line B"] = { 2.5, 30., 1.5 };
	planted_["Line C 3"] = { -1.75, -45., 0.6 };

	root_ = File::makeTempDir( "mistiesurv" );
	SurveyInfo si;
	si.setName( "MistieTest" );
	si.setRanges( StepInterval<int>(100,200,1),
		      StepInterval<int>(300,400,1),
		      StepInterval<float>(0.f,(nrz_-1)*cSr,cSr) );
	si.setTransform( Survey::makeTransform(Coord(600000,6700000),
			 BinID(100,300),0.,25.,25.) );
	si.setSurvDataType( SurveyInfo::Both2DAnd3D );
	BufferString err;
	if ( !Survey::createAndSetSurvey(root_,"MistieSurvey",si,err) )
	    { ADD_FAILURE() << err; return false; }

	// All three lines pass through (601250,6701250). Line A and Line B are both there at trace 71,
	// since 70 steps of 25 cover 1750, and Line C 3 passes it close to trace 83. Every pair of
	// lines thus crosses inside the 3D area.
	const Coord starts[3] = { Coord(599500,6701250), Coord(601250,6699500),
				  Coord(599800,6699800) };
	const double azims[3] = { 0., 90., 45. };
	for ( int il=0; il<3; il++ )
	{
	    auto* g = new Survey::Geometry2D( names_[il].c_str() );
	    const double a = azims[il] * M_PI / 180.;
	    for ( int nr=1; nr<=150; nr++ )
		g->add( nr, Coord(starts[il].x + (nr-1)*25.*std::cos(a),
				  starts[il].y + (nr-1)*25.*std::sin(a)) );
	    uiString uerr;
	    // The IDs are added in the order of names_, and the writers use one index for both.
	    gids_.push_back( Survey::GM().addNewEntry(g,uerr) );
	    if ( !gids_.back().is2D() )
		{ ADD_FAILURE() << uerr.getFullString(); return false; }
	}

	// Each step runs only if the one before it succeeded.
	return write2D() && write3D() && (!withhorizons || writeHorizons());
    }

    bool write2D()
    {
	PtrMan<IOObj> ioobj = IOM().createEntry(
			SeisTrc2DTranslatorGroup::ioContext(), "Seis 2D" );
	if ( !ioobj ) return false;
	seis2dkey_ = ioobj->key();
	SeisTrcWriter wrr( ioobj );
	for ( int il=0; il<3; il++ )
	    wrr.setLineSampling( gids_[il], StepInterval<int>(1,150,1),
			StepInterval<float>(0.f,(nrz_-1)*cSr,cSr) );
	SeisTrc trc( nrz_ );
	trc.info().sampling = SamplingData<float>( 0.f, cSr );
	for ( int il=0; il<3; il++ )
	{
	    const std::vector<float> v = plantedTrace( nrz_,
						planted_[names_[il]] );
	    for ( int nr=1; nr<=150; nr++ )
	    {
		trc.info().trckey = TrcKey( gids_[il], nr );
		// The traces carry no position of their own; the trace key links them to the geometry
		// added in make().
		trc.info().coord = Coord::udf();
		for ( int is=0; is<nrz_; is++ ) trc.set( is, v[is] );
		if ( !wrr.put(trc) ) return false;
	    }
	}
	// The result of close() counts too, as data may still have to be written at that point.
	return wrr.close();
    }

    bool write3D()
    {
	PtrMan<IOObj> ioobj = IOM().createEntry(
			SeisTrcTranslatorGroup::ioContext(),
			seis3dname_.c_str() );
	if ( !ioobj ) return false;
	seis3dkey_ = ioobj->key();
	SeisTrcWriter wrr( ioobj );
	const TrcKeyZSampling tkzs = SI().sampling( false );
	wrr.setSampling( tkzs );
	// The volume gets the unchanged trace at every position, so it acts as a line with no shift,
	// no phase and scalar 1.
	const std::vector<float> v = baseTrace( nrz_ );
	SeisTrc trc( nrz_ );
	trc.info().sampling = SamplingData<float>( 0.f, cSr );
	// These loops have to cover the inline and crossline ranges set in make().
	for ( int inl=100; inl<=200; inl++ )
	    for ( int crl=300; crl<=400; crl++ )
	    {
		trc.info().trckey = TrcKey( BinID(inl,crl) );
		for ( int is=0; is<nrz_; is++ ) trc.set( is, v[is] );
		if ( !wrr.put(trc) ) return false;
	    }
	return wrr.close();
    }

    static bool save( EM::EMObject& obj, const IOObjContext& ctxt,
		      const char* nm, MultiID& key )
    {
	PtrMan<IOObj> ioobj = IOM().createEntry( ctxt, nm );
	if ( !ioobj ) return false;
	key = ioobj->key();
	// The object gets its key before the saver is made, so that it is stored under the new entry.
	obj.setMultiID( key );
	PtrMan<Executor> exec = obj.saver();
	return exec && exec->execute();
    }

    // Picks at 0.5 s plus the line's planted shift; 'holeline' gets none.
    bool writeHorizons( int holeline=-1 )
    {
	RefMan<EM::EMObject> obj = EM::EMM().createTempObject(
					EM::Horizon2D::typeStr() );
	auto* hor = dynamic_cast<EM::Horizon2D*>( obj.ptr() );
	if ( !hor ) return false;
	for ( int il=0; il<3; il++ )
	{
	    if ( !hor->geometry().addLine(gids_[il]) ) return false;
	    // The line has already been added here, so it is part of the horizon but has no picks. The
	    // default of -1 matches none of the indices 0 to 2.
	    if ( il == holeline ) continue;
	    // The shift is in samples: Line B goes to 0.5 + 2.5*0.004 = 0.51 s and Line C 3 to 0.493
	    // s.
	    const float z = float( 0.5 + planted_[names_[il]].shift_*cSr );
	    for ( int nr=1; nr<=150; nr++ )
		hor->setZ( gids_[il], nr, z );
	}
	if ( !save(*hor,EMHorizon2DTranslatorGroup::ioContext(),"Hor 2D",
		   hor2dkey_) )
	    return false;

	RefMan<EM::Horizon3D> h3 = EM::Horizon3D::createWithConstZ( 0.5f,
					SI().sampling(false).hsamp_ );
	return h3 && save( *h3, EMHorizon3DTranslatorGroup::ioContext(),
			   "Hor 3D", hor3dkey_ );
    }

    // Z, phase, amplitude of B relative to A in display units.
    void expected( const std::string& a, const std::string& b, float& z,
		   float& ph, float& amp )
    {
	// Any name that starts with 3D stands for the unshifted volume, and only a may be one. Other
	// names must be in planted_, because the lookup would add an all-zero entry for an unknown
	// one. From Line B to Line C 3 the result is -17, -75 and 0.4.
	const Planted pa = a.rfind("3D",0)==0 ? Planted{0,0,1} : planted_[a];
	const Planted pb = planted_[b];
	z = float( (pb.shift_ - pa.shift_) * cSr * 1000. );
	ph = float( pb.phase_ - pa.phase_ );
	amp = float( pb.scale_ / pa.scale_ );
    }

    ~Survey3Lines()
    {
	if ( !root_.isEmpty() )
	    File::removeDir( root_ );
    }
};

} // namespace MistieTest
