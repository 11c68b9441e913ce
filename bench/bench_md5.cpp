// md5: Md5HexOfBytes over 256 MiB in 1 MiB buffers, against OpenSSL's MD5 of
// the same buffers in the same run. Best of five rounds each.
#include "foundation/modMD5.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <openssl/evp.h>
#include <vector>

namespace {

double bestSeconds(const std::function<void()>& run) {
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
        const auto start = std::chrono::steady_clock::now();
        run();
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

} // namespace

int main() {
    constexpr int BufferSize = 1 << 20;
    constexpr int Buffers = 256;
    // Eight distinct buffers, cycled: 256 MiB of input without 256 MiB of memory.
    std::vector<QByteArray> buffers;
    QRandomGenerator random(1321);
    for (int b = 0; b < 8; ++b) {
        QByteArray bytes(BufferSize, Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32*>(bytes.data()), BufferSize / 4);
        buffers.push_back(bytes);
    }
    volatile int sink = 0;
    const double ours = bestSeconds([&] {
        for (int i = 0; i < Buffers; ++i) {
            const QByteArray& bytes = buffers[std::size_t(i % 8)];
            sink = sink + modMD5::Md5HexOfBytes(bytes, bytes.size()).at(0).unicode();
        }
    });
    const double peer = bestSeconds([&] {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        for (int i = 0; i < Buffers; ++i) {
            const QByteArray& bytes = buffers[std::size_t(i % 8)];
            EVP_Digest(bytes.constData(), std::size_t(bytes.size()), digest, &size, EVP_md5(), nullptr);
            sink = sink + digest[0];
        }
    });
    std::printf("md5: ours=%.4fs openssl=%.4fs ratio=%.3f\n", ours, peer, ours / peer);
    return 0;
}
