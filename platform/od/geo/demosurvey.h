#pragma once
// Builds the synthetic demo survey: a 3D volume, intercept and gradient
// volumes and four crossing 2D lines from one earth model, with known Z,
// phase and amplitude misties on the lines; horizons picked from the model
// (3D with attributes, 2D on the lines), a fault, wells with markers,
// polygons, polylines, a pick set and random lines. Tests and od_batch demo
// use it; the planted misties are kept in "demo_misties.par" in Misc.

#include "iopar.h"
#include "survinfo.h"
#include "synthmodel.h"
#include <memory>
#include <vector>

namespace Synth
{

struct mExpGeo DemoSetup
{
    bool		depth_ = false;		// time survey otherwise
    bool		feet_ = false;		// depth in feet (and XY in feet)
    StepInterval<int>	inlrg_ = StepInterval<int>(100,200,1);
    StepInterval<int>	crlrg_ = StepInterval<int>(300,400,1);
    double		binsize_ = 25.;		// XY units per inline/crossline
    bool		with2d_ = true;
    bool		with3d_ = true;
    double		noise_ = 0.;		// relative noise on the traces
};

// Per 2D line: the shift, rotation and scale its data have against the 3D.
struct mExpGeo LineMistie
{
    BufferString	linename_;
    double		dz_ = 0;	// survey Z units, data later by this
    double		phase_ = 0;	// degrees
    double		amp_ = 1;	// ratio
};

class mExpGeo DemoSurvey
{
public:
			DemoSurvey(const DemoSetup& =DemoSetup());
			~DemoSurvey();

    // Creates the survey folder below the data root, makes it current and
    // fills it. False with a message on the first failure.
    bool		build(const char* dataroot,const char* survdirnm);
    const BufferString&	errMsg() const		{ return errmsg_; }

    // One line per object made, for a report.
    const BufferStringSet& summary() const	{ return summary_; }
    const std::vector<LineMistie>& misties() const { return misties_; }
    const LayerModel&	model() const		{ return *model_; }
    const SurveyInfo&	surveyInfo() const	{ return si_; }

    static const char*	sKeySeismic()		{ return "Seismic"; }
    static const char*	sKeyIntercept()		{ return "Intercept"; }
    static const char*	sKeyGradient()		{ return "Gradient"; }
    static const char*	sKey2DDataSet()		{ return "Seismic 2D"; }
    static const char*	sKeyMistieFile()	{ return "demo_misties.par"; }
    static BufferString	horizonName( int i )
			{ return BufferString( "Horizon ", i+1 ); }
    static BufferString	horizon2DName( int i )
			{ return BufferString( "2D Horizon ", i+1 ); }
    static const char*	sKeyFault()		{ return "Fault A"; }
    static const char*	sKeyOutline()		{ return "Outline polygon"; }
    static const char*	sKeyContour()		{ return "Contour polyline"; }
    static const char*	sKeyFaultPolygon()	{ return "Fault block polygon"; }
    static const char*	sKeyPicks()		{ return "Well picks"; }
    static const char*	sKeyRandomLines()	{ return "Random lines"; }

    // The misties written by build(), read back from the survey's Misc.
    static bool		readMisties(std::vector<LineMistie>&,
				    BufferString& errmsg);

protected:
    DemoSetup		setup_;
    SurveyInfo		si_;
    std::unique_ptr<LayerModel> model_;
    std::vector<LineMistie> misties_;
    BufferStringSet	summary_;
    BufferString	errmsg_;

    struct Line2D
    {
	BufferString	name_;
	Coord		start_, stop_;
	int		nrtrcs_;
	Pos::GeomID	geomid_;
    };
    std::vector<Line2D>	lines_;

    bool		makeSurvey(const char* dataroot,const char* dirnm);
    bool		makeVolumes();
    bool		makeLines();
    bool		makeHorizons();
    bool		make2DHorizons();
    bool		makeFault();
    bool		makeWells();
    bool		makePickSets();
    bool		makeRandomLines();
    bool		writeMisties();
    bool		fail(const char* what,const uiString& why);
    bool		fail(const char* what,const char* why);
    float		noise(od_int64 seed) const;
};

}
