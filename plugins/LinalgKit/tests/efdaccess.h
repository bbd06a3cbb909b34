#pragma once
// Reaches the protected state of EFD, as the check program does.

#include "efd.h"

struct EFDAccess : public EFD
{
    using EFD::EFD;
    using EFD::computeFreqSegments;
    using EFD::computeModeSpectrum;
    using EFD::computeAnalyticSignalSpectrum;
    using EFD::pivot;
    using EFD::spectrum_;
    using EFD::bounds_;
    using EFD::rankidx_;
    using EFD::freqs_;
    using EFD::maxnrmodes_;

    // Spectrum of N bins with the given magnitudes (real parts) on the
    // lower bins and zero elsewhere.
    void setMagnitudes( int N, const std::vector<float>& lower )
    {
	spectrum_ = Eigen::VectorXcf::Zero( N );
	for ( size_t k=0; k<lower.size(); k++ )
	    spectrum_[k] = std::complex<float>( lower[k], 0.f );
    }
};

inline std::vector<int> toVec( const Eigen::ArrayXi& a )
{
    return std::vector<int>( a.data(), a.data()+a.size() );
}
