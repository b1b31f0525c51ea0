// The handlers of the protocol commands of the network family (mail, HTTP,
// FTP), registered in network.cpp.
#pragma once
#include <string>
#include <string_view>

namespace tama {

class TTamaBase;

namespace netcmd {

void HttpDownload(TTamaBase& t, int id);
void HttpPost(TTamaBase& t, int id);

void MailSoushin(TTamaBase& t, int id);
void MailJushin(TTamaBase& t, int id);
void MbxMessageShutoku(TTamaBase& t, int id);

void FtpSetsuzoku(TTamaBase& t, int id);
void FtpSetsudan(TTamaBase& t, int id);
void FtpUpload(TTamaBase& t, int id);
void FtpDownload(TTamaBase& t, int id);
void FtpFilemeiHenkou(TTamaBase& t, int id);
void FtpTensouMode(TTamaBase& t, int id);
void FtpSagyouFolder(TTamaBase& t, int id);
void FtpOyaFolderIdou(TTamaBase& t, int id);
void FtpFolderSakusei(TTamaBase& t, int id);
void FtpFileSakujo(TTamaBase& t, int id);
void FtpFolderSakujo(TTamaBase& t, int id);
void FtpFileZokuseiHenkou(TTamaBase& t, int id);
void FtpFileRekkyo(TTamaBase& t, int id);
void FtpFolderRekkyo(TTamaBase& t, int id);
void FtpFileJouhou(TTamaBase& t, int id);

}  // namespace netcmd
}  // namespace tama
