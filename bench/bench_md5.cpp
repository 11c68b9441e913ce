// md5: Md5HexOfBytes over 256 MiB in 1 MiB buffers, against OpenSSL's MD5 of
// the same buffers in the same run, in alternating rounds (bench/Rounds.h).
#include "bench/Rounds.h"
#include "foundation/modMD5.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <cstdio>
#include <openssl/evp.h>
#include <vector>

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
    const bench::Comparison c = bench::compare(
        7,
        [&] {
            for (int i = 0; i < Buffers; ++i) {
                const QByteArray& bytes = buffers[std::size_t(i % 8)];
                sink = sink + modMD5::Md5HexOfBytes(bytes, bytes.size()).at(0).unicode();
            }
        },
        [&] {
            unsigned char digest[EVP_MAX_MD_SIZE];
            unsigned int size = 0;
            for (int i = 0; i < Buffers; ++i) {
                const QByteArray& bytes = buffers[std::size_t(i % 8)];
                EVP_Digest(bytes.constData(), std::size_t(bytes.size()), digest, &size, EVP_md5(), nullptr);
                sink = sink + digest[0];
            }
        });
    bench::print("md5", "openssl", c);
    return 0;
}
