/*
 * Passes a test's input to a Python script through temporary files and turns the script's text
 * back into numbers. Numbers are written and read with to_chars and from_chars, which ignore the
 * locale and keep the exact double.
 */
#include "oracle_run.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace orvmbatest {

std::string numText(double v)
{
    // The shortest form of a double needs at most 24 characters, so 64 always suffice. to_chars
    // adds no terminating zero, hence the length from res.ptr.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof(buf), v);
    return std::string(buf, res.ptr);
}

std::string tmpPath(const std::string& stem)
{
    // The counter separates calls within one process, the process id separates tests running side
    // by side.
    static int counter = 0;
    return std::string(ORV_BINARY_DIR) + "/tests/" + stem + "-" +
           std::to_string(getpid()) + "-" + std::to_string(counter++);
}

bool runOracle(const std::string& script, const std::string& input,
               std::string& output, std::string& err)
{
    const std::string inpath = tmpPath("mba-oracle-in");
    const std::string outpath = tmpPath("mba-oracle-out");
    {
        // The inner block closes the file, so buffered text is written before the script opens it.
        std::ofstream strm(inpath);
        strm << input;
        if (!strm)
        {
            err = "cannot write " + inpath;
            return false;
        }
    }
    const std::string cmd = std::string("'") + ORV_PYTHON + "' '" +
                            ORV_SOURCE_DIR + "/tests/oracles/" + script +
                            "' '" + inpath + "' '" + outpath + "'";
    const int rc = std::system(cmd.c_str());
    std::remove(inpath.c_str());
    if (rc != 0)
    {
        err = "oracle failed (" + std::to_string(rc) + "): " + cmd;
        std::remove(outpath.c_str());
        return false;
    }
    std::ifstream strm(outpath);
    std::stringstream ss;
    ss << strm.rdbuf();
    output = ss.str();
    std::remove(outpath.c_str());
    return true;
}

std::vector<std::string> tokens(const std::string& text)
{
    std::vector<std::string> toks;
    std::istringstream strm(text);
    std::string tok;
    while (strm >> tok)
        toks.push_back(tok);
    return toks;
}

double toNum(const std::string& tok)
{
    double v = 0.;
    const auto res = std::from_chars(tok.data(), tok.data() + tok.size(), v);
    // The whole token must be used up: "12x" throws, although from_chars reads 12 from it.
    if (res.ec != std::errc() || res.ptr != tok.data() + tok.size())
        throw std::runtime_error("not a number: " + tok);
    return v;
}

} // namespace orvmbatest
