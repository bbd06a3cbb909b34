#pragma once
// Writes seismic traces in our stored form: a 3D volume, or lines of a 2D
// data set. Output goes to temporary files that close() renames over the
// stored ones; a 2D data set is built in a temporary folder (holding the
// lines not written again as links) that close() swaps with the stored one,
// so readers see the whole old or the whole new data set.

#include "ioobj.h"
#include "ptrman.h"
#include "seistrc.h"
#include "trckeysampling.h"
#include "uistring.h"

class mExpGeo SeisTrcWriter
{
public:
			SeisTrcWriter(const IOObj*);
			// Without close() the output is discarded and the
			// stored object stays as it was.
			~SeisTrcWriter();
			SeisTrcWriter( const SeisTrcWriter& ) = delete;
    SeisTrcWriter&	operator=( const SeisTrcWriter& ) = delete;

    bool		isOK() const		{ return errmsg_.isEmpty(); }
    const uiString&	errMsg() const		{ return errmsg_; }
    bool		is2D() const		{ return is2d_; }

    // 3D: the grid and Z sampling of the volume (default: the survey's).
    void		setSampling(const TrcKeyZSampling&);
    // 2D: one call per line to write; the line is replaced as a whole.
    void		setLineSampling(Pos::GeomID,const StepInterval<int>& trcs,
					const StepInterval<float>& zs);
    // Default: one component "Component 1".
    void		setComponentNames(const BufferStringSet&);
    void		setDataType( Seis::DataType dt )	{ datatype_ = dt; }

    // The trace goes to its position (3D BinID, 2D GeomID and trace
    // number); samples off the stored Z sampling are interpolated.
    bool		put(const SeisTrc&);
    od_int64		nrWritten() const	{ return nrwritten_; }
    // Makes the output the stored object (temporary file renamed over).
    bool		close();

protected:
    struct Out;
    PtrMan<IOObj>	ioobj_;
    bool		is2d_ = false;
    uiString		errmsg_;
    TrcKeyZSampling	tkzs_;
    bool		tkzsset_ = false;
    BufferStringSet	compnms_;
    Seis::DataType	datatype_ = Seis::UnknownData;
    ObjectSet<Out>	outs_;
    od_int64		nrwritten_ = 0;
    bool		closed_ = false;
    std::vector<char>	recbuf_;
    BufferString	tmpdir_;	// 2D: the new data set folder

    Out*		getOut(const SeisTrc&);
    bool		openOut(Out&);
    bool		setFailure(const char* fnm,const char* why);
    bool		makeTempDir();
    bool		commit2D();
    void		discard();
};
