// The floor of the extraction benchmark: the same files written with plain system calls and
// nothing else. Makes OUT/Table1/attach-data/ROW/NAME for ROW 1..COUNT (a folder each, as
// `pagelens-cli extract` lays out one attachment a row), each file SIZE bytes, and a manifest
// line per file, then prints the files per second.
//
//   bench_file_floor OUT COUNT SIZE [NAME]

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_file_floor OUT COUNT SIZE [NAME]\n");
        return 2;
    }
    const std::string out = argv[1];
    const long count = std::atol(argv[2]);
    const std::vector<char> bytes(static_cast<size_t>(std::atol(argv[3])), 'x');
    const std::string name = argc > 4 ? argv[4] : "test_data.txt";
    const auto start = std::chrono::steady_clock::now();
    const std::string column = out + "/Table1/attach-data";
    if (::mkdir(out.c_str(), 0777) != 0 || ::mkdir((out + "/Table1").c_str(), 0777) != 0 ||
        ::mkdir(column.c_str(), 0777) != 0) {
        std::perror(out.c_str());
        return 1;
    }
    const int manifest = ::open((out + "/manifest.csv").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    std::string lines;
    for (long row = 1; row <= count && manifest >= 0; ++row) {
        const std::string folder = column + "/" + std::to_string(row);
        const std::string path = folder + "/" + name;
        if (::mkdir(folder.c_str(), 0777) != 0) {
            std::perror(folder.c_str());
            return 1;
        }
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (fd < 0 || !WriteAll(fd, bytes.data(), bytes.size()) || ::close(fd) != 0) {
            std::perror(path.c_str());
            return 1;
        }
        lines += "\"Table1\",\"attach-data\",\"" + std::to_string(row) + "\",\"attachment\",\"" + path + "\"," +
                 std::to_string(bytes.size()) + "\n";
        if (lines.size() > 65536) {
            WriteAll(manifest, lines.data(), lines.size());
            lines.clear();
        }
    }
    if (manifest < 0 || !WriteAll(manifest, lines.data(), lines.size()) || ::close(manifest) != 0) {
        std::perror("manifest.csv");
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%ld files in %.3f s: %.0f files/s\n", count, seconds, seconds > 0 ? count / seconds : 0.0);
    return 0;
}
