#pragma once
// Empirical Fourier decomposition of one trace.

#include "linalgkitmod.h"

#include <Eigen/Core>
#include "orvfft.h"
#include <complex>
#include <vector>

/*!\brief Splits a trace into modes: the strongest interior maxima of its
  amplitude spectrum are the mode centres, the spectrum is cut at the lowest
  amplitude between neighbouring centres, and each band is transformed back on
  its own.

  One object serves one thread at a time: every mode operation updates the
  transform state kept in fft_. Frequencies are in radians per sample. */

class mExpLinalgKit EFD
{
public:
    enum PadMode	{ NoPad=0, ZeroPad=1, MirrorPad=2, SymmetricPad=3 };

			EFD(int maxnrmodes=5,PadMode padmode=ZeroPad,
			    bool removeramp=true,int taperlen=0);
			EFD(const EFD&);
			~EFD();
    EFD&		operator=(const EFD&);

    void		setInput(const Eigen::ArrayXf& trace);
    void		setMaxModes(int maxnrmodes);

    Eigen::ArrayXf	getMode(int mode);
    Eigen::ArrayXcf	getModeAnalyticSignal(int mode);
    Eigen::ArrayXf	getModeByRank(int rank);
    Eigen::Array2Xf	getModeHTInstFrequency(int mode,float dt);
    Eigen::Array2Xf	getModeTKInstFrequency(int mode,float dt);

    static Eigen::ArrayXf TKEO(const Eigen::ArrayXf&);

    bool		getRamp(float& start,float& end) const;
    bool		isEmpty() const;
    bool		isValidMode(int mode) const;
    int			outsize() const;
    int			freqsize() const;
    void		setEmpty();

protected:

    void		computeFreq(const Eigen::ArrayXf& trace);
    void		computeFreqSegments();
    Eigen::VectorXcf	computeModeSpectrum(int mode) const;
    Eigen::VectorXcf	computeAnalyticSignalSpectrum(int mode) const;
    int			pivot() const;

    int			maxnrmodes_;
    PadMode		padmode_;
    int			taperlen_;
    bool		removeramp_;
    float		rampstart_		= 0.f;
    float		rampend_		= 0.f;
    Eigen::ArrayXf	freqs_;
    Eigen::ArrayXi	rankidx_;
    Eigen::ArrayXi	bounds_;
    Eigen::VectorXcf	spectrum_;
    OrvFFT::Transform<float> fft_;

private:

    int			nrModes() const;
    int			windowStart() const;

    // Work buffers of the mode transforms, kept between calls
    std::vector<std::complex<float>> halfspec_;
    std::vector<float>	sig_;
};
