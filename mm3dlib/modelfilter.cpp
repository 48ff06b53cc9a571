// The model filter base, the size checks of the packed file records, and the
// file handling the filters share.

#include "modelfilter.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dirname.h"
#include "mm3dport.h"

// Moves whole model files between disk and memory. To read, openModelFile opens the file and turns
// a system error into a model error code, then readModelFile copies its contents into a byte
// vector. To write, a ModelFileWriter follows links when constructed, open creates the temporary
// file, write and seek fill it, and commit renames it over the target. The first failure is kept
// in m_error and makes later writes do nothing, so commit must be called and its result checked.
ModelFilter::ModelFilter()
{
}

ModelFilter::~ModelFilter()
{
}

// These sizes hold only with packing: 4 + 1 = 5, 4 + 1 + 12 = 17 and 2 + 1 + 4 + 12 = 19. Padding
// would make bin_read take too many bytes and shift everything after the record.
static_assert(sizeof(MM3DFILE_SmoothAngle_t) == 5, "smoothing-angle record is 5 bytes");
static_assert(sizeof(MM3DFILE_SkelKeyframe_t) == 17, "skeletal keyframe record is 17 bytes");
static_assert(sizeof(MM3DFILE_CanvasBackground_t) == 19, "canvas background record is 19 bytes");

// ---- reading ------------------------------------------------------------------

Model::ModelError modelFileOpenError(int err)
{
    switch (err)
    {
    case ENOENT:
        return Model::ERROR_NO_FILE;
    case EPERM:
    case EACCES:
        return Model::ERROR_NO_ACCESS;
    case EISDIR:
        return Model::ERROR_BAD_DATA;
    default:
        return Model::ERROR_FILE_OPEN;
    }
}

std::FILE* openForReading(const char* filename)
{
    const int fd = open(filename, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return NULL;
    std::FILE* f = fdopen(fd, "rb");
    if (!f)
    {
        // close may change errno, and openModelFile derives its result code from it, so the value
        // from fdopen is put back.
        const int err = errno;
        close(fd);
        errno = err;
    }
    return f;
}

Model::ModelError openModelFile(const char* filename, std::FILE*& file)
{
    file = NULL;
    errno = 0;
    std::FILE* f = openForReading(filename);
    if (!f)
        return modelFileOpenError(errno);
    // Opening a folder for reading succeeds on some systems; it is no model file.
    struct stat st;
    // The open descriptor is tested, not the name, so the answer concerns the very file that will
    // be read.
    if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode))
    {
        std::fclose(f);
        return modelFileOpenError(EISDIR);
    }
    file = f;
    return Model::ERROR_NONE;
}

Model::ModelError readModelFile(std::FILE* file, std::vector<unsigned char>& bytes)
{
    // The length comes from seeking to the end, so a pipe, which cannot seek, is turned away here.
    if (std::fseek(file, 0, SEEK_END) != 0)
        return Model::ERROR_FILE_READ;
    const long length = std::ftell(file);
    if (length < 0 || std::fseek(file, 0, SEEK_SET) != 0)
        return Model::ERROR_FILE_READ;
    // A length of 4294967295 still passes; 4294967296 is refused.
    if ((unsigned long)length > 0xFFFFFFFFul)
        return Model::ERROR_BAD_DATA;
    bytes.resize((std::size_t)length);
    // An empty file succeeds with an empty vector. A file that yields fewer bytes than measured
    // counts as a read failure.
    if (length > 0 && std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
        return Model::ERROR_FILE_READ;
    return Model::ERROR_NONE;
}

// ---- writing ------------------------------------------------------------------

ModelFileWriter::ModelFileWriter(const char* target)
    : m_linkError(PORT_resolveLinks(target ? target : "", m_target)),
      m_temp(m_target + ".tmp"),
      m_file(NULL),
      m_position(0)
{
}

ModelFileWriter::~ModelFileWriter()
{
    // commit sets m_file to null, so this runs only for a file that was opened and never
    // committed.
    if (m_file)
    {
        std::fclose(m_file);
        std::remove(m_temp.c_str());
    }
}

Model::ModelError ModelFileWriter::checkTarget() const
{
    if (m_linkError != 0)
        return modelFileOpenError(m_linkError);
    struct stat st;
    if (stat(m_target.c_str(), &st) == 0)
    {
        if (S_ISDIR(st.st_mode))
            return modelFileOpenError(EISDIR);
        return access(m_target.c_str(), W_OK) == 0 ? Model::ERROR_NONE
                                                    : modelFileOpenError(errno);
    }
    // Only a missing target may go on to the folder check; any other error means the path itself
    // cannot be used.
    if (errno != ENOENT)
        return modelFileOpenError(errno);
    // A new file needs a folder that exists and takes new entries.
    const std::string folder = dirname(m_target);
    return access(folder.c_str(), W_OK | X_OK) == 0 ? Model::ERROR_NONE
                                                     : modelFileOpenError(errno);
}

void ModelFileWriter::fail(const char* what, const std::string& file, int err)
{
    // Only the first failure is kept, as later ones tend to follow from it. EIO stands in when
    // errno is 0, which is why callers clear errno before stdio calls.
    if (!failed())
        m_error = std::string(what) + " \"" + file + "\": " + std::strerror(err ? err : EIO);
}

bool ModelFileWriter::open()
{
    const int fd = ::open(m_temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0)
    {
        fail("Could not create", m_temp, errno);
        return false;
    }
    // The replacement keeps the permissions of the file it replaces.
    struct stat st;
    // The mask drops the file type bits, turning 0100644 into 0644. fchmod is needed because the
    // mode given to open is cut down by the umask.
    if (stat(m_target.c_str(), &st) == 0)
        fchmod(fd, st.st_mode & 07777);
    m_file = fdopen(fd, "wb");
    if (!m_file)
    {
        fail("Could not create", m_temp, errno);
        ::close(fd);
        std::remove(m_temp.c_str());
        return false;
    }
    m_position = 0;
    return true;
}

bool ModelFileWriter::write(const void* data, std::size_t size)
{
    if (failed() || !m_file)
        return false;
    errno = 0;
    if (size > 0 && std::fwrite(data, 1, size, m_file) != size)
    {
        fail("Could not write", m_temp, errno);
        return false;
    }
    m_position += size;
    return true;
}

bool ModelFileWriter::seek(uint64_t offset)
{
    if (failed() || !m_file)
        return false;
    errno = 0;
    if (std::fseek(m_file, (long)offset, SEEK_SET) != 0)
    {
        fail("Could not write", m_temp, errno);
        return false;
    }
    m_position = offset;
    return true;
}

bool ModelFileWriter::commit()
{
    // Reached when open failed or was never called, or on a second commit.
    if (!m_file)
    {
        if (!failed())
            fail("Could not write", m_temp, EBADF);
        return false;
    }
    errno = 0;
    if (!failed() && std::fflush(m_file) != 0)
        fail("Could not write", m_temp, errno);
    errno = 0;
    // Closing can still report a write error, so it must succeed before the rename puts the new
    // file in place.
    const bool closed = std::fclose(m_file) == 0;
    m_file = NULL;
    if (!closed)
        fail("Could not write", m_temp, errno);
    if (!failed() && std::rename(m_temp.c_str(), m_target.c_str()) != 0)
        fail("Could not replace", m_target, errno);
    if (failed())
    {
        std::remove(m_temp.c_str());
        return false;
    }
    return true;
}
