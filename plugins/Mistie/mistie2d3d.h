#pragma once
// 2D to 3D ties: the stretches of each 2D line inside the inline/crossline
// area of 3D data (Line3DOverlapFinder), and the tasks that measure one tie
// per stretch from sampled trace pairs or horizon picks along it.

#include "mistieestimator.h"
#include "multiid.h"
#include "paralleltask.h"
#include "ranges.h"
#include "threadlock.h"
#include "trckeysampling.h"
#include <vector>

class IOObj;
struct BendPoints;
namespace EM { class Horizon2D; class Horizon3D; }
namespace Seis { class RangeSelData; }

class mExpMistie Line3DOverlapFinder : public ParallelTask
{ mODTextTranslationClass(Line3DOverlapFinder)
public:
			Line3DOverlapFinder(const EM::Horizon3D*,
					    const ObjectSet<BendPoints>& lines);
			Line3DOverlapFinder(const IOObj* seis3d,
					    const ObjectSet<BendPoints>& lines);
			~Line3DOverlapFinder();

    uiString		uiMessage() const override
			{ return tr("Finding 2D to 3D intersections"); }
    uiString		uiNrDoneText() const override
			{ return tr("Lines done"); }
    od_int64		nrIterations() const override
			{ return lines_.size(); }

    // In line order, and per line along the line.
    const ManagedObjectSet<Seis::RangeSelData>& selData() const
			{ return seldata_; }
    ManagedObjectSet<Seis::RangeSelData> seldata_;

protected:
    bool		doPrepare(int) override;
    bool		doWork(od_int64,od_int64,int) override;
    bool		doFinish(bool) override;
    void		setBounds(const TrcKeySampling&);

    const ObjectSet<BendPoints>& lines_;
    double		inl0_ = 0, inl1_ = -1, crl0_ = 0, crl1_ = -1;
    bool		boundsok_ = false;
    Threads::Lock	lock_;
    std::vector<std::vector<Seis::RangeSelData*> > perline_;
};


namespace Mistie
{
// The traces a 2D-3D tie samples between its first and last trace.
mGlobal(Mistie) void getSampledTraces(int first,int last,int trcstep,
				      TypeSet<int>&);
// Liang-Barsky: clips the segment to the rectangle (boundaries included).
mGlobal(Mistie) bool clipSegment(double x0,double y0,double x1,double y1,
		    double xmin,double xmax,double ymin,double ymax,
		    double& cx0,double& cy0,double& cx1,double& cy1,
		    bool& startmoved,bool& endmoved);
// One tie per overlap: (A, first trace, line, last trace, (0,0)).
mGlobal(Mistie) void addOverlapTies(const char* namea,
		    const ObjectSet<Seis::RangeSelData>&,MistieData&);
}


class mExpMistie MistieEstimatorFromSeismic2D3D : public MistieEstimator
{ mODTextTranslationClass(MistieEstimatorFromSeismic2D3D)
public:
			MistieEstimatorFromSeismic2D3D(const IOObj* seis3d,
			    const IOObj* seis2d,
			    const ManagedObjectSet<Seis::RangeSelData>& ovlps,
			    Interval<float> zgate,float maxshift,int trcstep,
			    bool full);

    uiString		uiMessage() const override
			{ return tr("Estimating 2D to 3D misties"); }
    uiString		uiNrDoneText() const override
			{ return tr("Lines done"); }

protected:
    bool		doWork(od_int64,od_int64,int) override;
    bool		doFinish( bool ) override	{ return true; }

    const IOObj*	seis3d_;
    const IOObj*	seis2d_;
    Interval<float>	zgate_;
    float		maxshift_;
    int			trcstep_;
    bool		full_;
};


class mExpMistie MistieEstimatorFromHorizon2D3D : public MistieEstimator
{ mODTextTranslationClass(MistieEstimatorFromHorizon2D3D)
public:
			MistieEstimatorFromHorizon2D3D(const MultiID& hor3d,
			    const MultiID& hor2d,
			    const ManagedObjectSet<Seis::RangeSelData>& ovlps,
			    int trcstep);
			~MistieEstimatorFromHorizon2D3D();

    uiString		uiMessage() const override
			{ return tr("Estimating 2D to 3D misties from Horizon"); }
    uiString		uiNrDoneText() const override
			{ return tr("Lines done"); }

protected:
    bool		doPrepare(int) override;
    bool		doWork(od_int64,od_int64,int) override;
    bool		doFinish(bool) override;

    MultiID		hor3did_, hor2did_;
    EM::Horizon3D*	hor3d_ = nullptr;
    EM::Horizon2D*	hor2d_ = nullptr;
    int			trcstep_;
    Threads::Lock	lock_;
    void		release();
};
