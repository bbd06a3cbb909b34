#pragma once
// A synthetic earth model for tests and the demo: dipping and folded layers
// cut by one normal fault, with reflectivity convolved with a Ricker wavelet.
// Everything is analytic, so tests know the truth at any XY.

#include "coord.h"
#include "geommod.h"
#include "ranges.h"
#include <vector>

namespace Synth
{

mGlobal(Geo) double ricker(double t,double freq);
// Hilbert transform of the Ricker wavelet (closed form via Dawson's
// integral), so rotated wavelets are exact: cos(p) w - sin(p) H[w].
mGlobal(Geo) double rickerHilbert(double t,double freq);
mGlobal(Geo) double dawson(double x);

class mExpGeo LayerModel
{
public:
    struct Layer
    {
	double	z0_;		// Z at the model origin (survey Z units)
	double	dipx_, dipy_;	// Z change per XY unit
	double	foldamp_;	// fold amplitude (Z units)
	double	refl_;		// reflection coefficient (intercept)
	double	grad_;		// AVO gradient coefficient
    };

			// Z in seconds, or in metres or feet in depth.
			LayerModel(const Coord& origin,double xysize,
				   bool depth=false,bool feet=false);

    int			nrLayers() const	{ return int(layers_.size()); }
    const Layer&	layer( int i ) const	{ return layers_[i]; }
    // Z of layer i's top at c, with the fault's throw on the hanging wall.
    double		horizonZ(int i,const Coord& c) const;
    bool		onHangingWall(const Coord&,double z) const;
    // Signed XY distance to the fault trace (positive: hanging wall).
    double		faultDistance(const Coord&) const;
    // Point of the fault plane at Z, 'along' XY units along its strike.
    Coord		faultTracePoint(double along,double z) const;
    double		faultThrow() const	{ return throw_; }
    double		faultLength() const	{ return faultlen_; }
    double		peakFrequency() const	{ return freq_; }
    // Survey Z units per second of two-way time (1 in time).
    double		zScale() const		{ return zscale_; }

    // Samples of the trace at c: sum of coefficient * wavelet(z - Z_i).
    // A 2D line's mistie: events 'dz' later, the wavelet rotated by
    // 'phasedeg' (the analytic signal times e^{i phase}), scaled by 'amp'.
    void		makeTrace(const Coord& c,const StepInterval<float>& zs,
				  float* out,bool gradient=false,
				  double dz=0,double phasedeg=0,
				  double amp=1) const;

protected:
    std::vector<Layer>	layers_;
    Coord		origin_;
    double		size_;
    double		freq_;		// wavelet peak frequency (per Z unit)
    double		zscale_;	// 1 in time, metres per second otherwise
    // Fault: passes through faultpt_ with unit direction faultdir_ in XY;
    // dips towards the hanging wall by faultslope_ Z per XY unit.
    Coord		faultpt_, faultdir_;
    double		faultslope_, throw_, faultlen_;
};

// Phase rotation by 'deg' degrees (the analytic signal's real part
// rotated) and a fractional shift of 'shift' samples, both by DFT.
mGlobal(Geo) void rotateAndShift(std::vector<float>& trc,double deg,
				 double shift);

}
