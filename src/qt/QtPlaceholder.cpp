// The Qt backend's sources live beside this file.
namespace fwqt {}
