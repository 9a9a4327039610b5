<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en_US">
<context>
    <name>Messages</name>
    <message>
        <source>Theme mode</source>
        <translation>主题模式</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>Export backup</source>
        <translation>导出备份</translation>
    </message>
    <message>
        <source>Import backup</source>
        <translation>导入备份</translation>
    </message>
    <message>
        <source>Restore by share backup file to lumidex</source>
        <translation>将备份分享到灵卡来还原</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Surfing</source>
        <translation>漫游</translation>
    </message>
    <message>
        <source>Tag</source>
        <translation>标签</translation>
    </message>
    <message>
        <source>Search Lumidex</source>
        <translation>搜索灵卡</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>References</source>
        <translation>引用</translation>
    </message>
    <message>
        <source>Parent Card</source>
        <translation>父卡片</translation>
    </message>
    <message>
        <source>Search By Title</source>
        <translation>按标题搜索</translation>
    </message>
    <message>
        <source>Input tag</source>
        <translation>输入标签</translation>
    </message>
    <message>
        <source>Search project, tag or title</source>
        <translation>搜索项目、标签或标题</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>浏览</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Children</source>
        <translation>后代</translation>
    </message>
    <message>
        <source>Content</source>
        <translation>汲取日常中的奥秘，吐露冰雪般的凝思</translation>
    </message>
    <message>
        <source>Show duplicates</source>
        <translation>显示重复项</translation>
    </message>
    <message>
        <source>This card was deleted</source>
        <translation>此卡片已被删除</translation>
    </message>
    <message>
        <source>Importing backup data successfully</source>
        <translation>导入备份数据成功</translation>
    </message>
    <message>
        <source>Not valid backup file of lumidex</source>
        <translation>不是有效的灵卡笔记备份文件</translation>
    </message>
    <message>
        <source>System</source>
        <translation>跟随系统</translation>
    </message>
    <message>
        <source>system</source>
        <translation>跟随系统</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>白色</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>黑色</translation>
    </message>
    <message>
        <source>Join QQ group</source>
        <translation>QQ 交流群</translation>
    </message>
    <message>
        <source>Weibo</source>
        <translation>作者微博</translation>
    </message>
    <message>
        <source>Join WeChat group</source>
        <translation>加入微信群</translation>
    </message>
    <message>
        <source>Follow WeChat Official Accounts</source>
        <translation>关注公众号: 灵卡笔记</translation>
    </message>
    <message>
        <source>User Agreement and Privacy Policy</source>
        <translation>用户协议和隐私政策</translation>
    </message>
    <message>
        <source>User Agreement</source>
        <translation>用户协议</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>隐私政策</translation>
    </message>
    <message>
        <source>Check update</source>
        <translation>检查更新</translation>
    </message>
    <message>
        <source>current</source>
        <translation>当前</translation>
    </message>
    <message>
        <source>Current version: </source>
        <translation>当前版本: </translation>
    </message>
    <message>
        <source>Export as Markdown files</source>
        <translation>导出为 Markdown 文件</translation>
    </message>
    <message>
        <source>Already the latest version</source>
        <translation>已是最新版本</translation>
    </message>
    <message>
        <source>Failed to check the latest version</source>
        <translation>检查最新版本失败</translation>
    </message>
    <message>
        <source>User guide</source>
        <translation>使用指南</translation>
    </message>
    <message>
        <source>Failed to access the user guide</source>
        <translation>无法访问使用指南</translation>
    </message>
    <message>
        <source>Please share backup file to other targets</source>
        <translation>请将备份文件分享到其他应用备份</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>启用</translation>
    </message>
    <message>
        <source>Cloud backup</source>
        <translation>云备份</translation>
    </message>
    <message>
        <source>(unset)</source>
        <translation>(未设置)</translation>
    </message>
    <message>
        <source>(connected)</source>
        <translation>(已生效)</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>已生效，备份中</translation>
    </message>
    <message>
        <source>Unconnected, click to retry</source>
        <translation>未连接，点击重试</translation>
    </message>
    <message>
        <source>Save and connect</source>
        <translation>保存并开始备份</translation>
    </message>
    <message>
        <source>(syncing)</source>
        <translation>(同步中)</translation>
    </message>
    <message>
        <source>(unconnected)</source>
        <translation>(备份失败)</translation>
    </message>
    <message>
        <source>Cloud backup failed</source>
        <translation>云备份失败</translation>
    </message>
    <message>
        <source>Failed to connect cloud backup service</source>
        <translation>无法连接云备份服务</translation>
    </message>
    <message>
        <source>Leave empty for Nutstore</source>
        <translation>留空默认使用坚果云</translation>
    </message>
    <message>
        <source>NutStore</source>
        <translation>坚果云</translation>
    </message>
    <message>
        <source>Account or password is wrong</source>
        <translation>账号或密码错误</translation>
    </message>
    <message>
        <source>Failed to connect to service</source>
        <translation>无法连接到服务</translation>
    </message>
    <message>
        <source>connection succeeded</source>
        <translation>连接成功</translation>
    </message>
    <message>
        <source>WebDAV host</source>
        <translation>WebDAV 地址</translation>
    </message>
    <message>
        <source>WebDAV account</source>
        <translation>WebDAV 账号</translation>
    </message>
    <message>
        <source>WebDAV password</source>
        <translation>WebDAV 密码</translation>
    </message>
    <message>
        <source>This field cant be empty</source>
        <translation>此项不能为空</translation>
    </message>
    <message>
        <source>Restore backup</source>
        <translation>还原备份</translation>
    </message>
    <message>
        <source>Restoring</source>
        <translation>还原中</translation>
    </message>
    <message>
        <source>Exporting</source>
        <translation>导出中</translation>
    </message>
    <message>
        <source>Card not found</source>
        <translation>未找到卡片</translation>
    </message>
    <message>
        <source>Tag not found</source>
        <translation>未找到标签</translation>
    </message>
    <message>
        <source>Copy card</source>
        <translation>复制卡片</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除卡片</translation>
    </message>
    <message>
        <source>Delete Card?</source>
        <translation>删除卡片？</translation>
    </message>
    <message>
        <source>Delete successfully</source>
        <translation>删除成功</translation>
    </message>
    <message>
        <source>Delete failed, please remove the reference to the card from other cards first</source>
        <translation>删除失败，请先在其他卡片中移除对该卡片的引用</translation>
    </message>
    <message>
        <source>Copy title</source>
        <translation>复制标题</translation>
    </message>
    <message>
        <source>Copy content</source>
        <translation>复制内容</translation>
    </message>
    <message>
        <source>Copy successfully</source>
        <translation>复制成功</translation>
    </message>
    <message>
        <source>Add to project</source>
        <translation>添加到项目</translation>
    </message>
    <message>
        <source>Add child card</source>
        <translation>添加子卡片</translation>
    </message>
    <message>
        <source>Restore successfully</source>
        <translation>还原成功</translation>
    </message>
    <message>
        <source>Nutstore requires generated webdav password</source>
        <translation>坚果云需要生成的应用密码，点击查看教程</translation>
    </message>
    <message>
        <source>Projects</source>
        <translation>项目</translation>
    </message>
    <message>
        <source>Add folder</source>
        <translation>添加文件夹</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>描述</translation>
    </message>
    <message>
        <source>New added</source>
        <translation>新添加</translation>
    </message>
    <message>
        <source>Remove folder</source>
        <translation>移除文件夹</translation>
    </message>
    <message>
        <source>New project</source>
        <translation>新建项目</translation>
    </message>
    <message>
        <source>Project name cant be empty</source>
        <translation>项目名称不能为空</translation>
    </message>
    <message>
        <source>Add successfully</source>
        <translation>添加成功</translation>
    </message>
    <message>
        <source>Project @project already created</source>
        <translation>项目 @project 已存在</translation>
    </message>
    <message>
        <source>Remove from project</source>
        <translation>从项目中移除</translation>
    </message>
    <message>
        <source>The folder is not empty</source>
        <translation>文件夹不为空</translation>
    </message>
    <message>
        <source>Move to folder</source>
        <translation>移动到文件夹</translation>
    </message>
    <message>
        <source>Move successfully</source>
        <translation>移动成功</translation>
    </message>
    <message>
        <source>Add cards to the project by </source>
        <translation>添加卡片 </translation>
    </message>
    <message>
        <source>Empty project</source>
        <translation>空项目</translation>
    </message>
    <message>
        <source>Only Title</source>
        <translation>仅标题</translation>
    </message>
    <message>
        <source>Links </source>
        <translation>引用数</translation>
    </message>
    <message>
        <source>Links</source>
        <translation>引用</translation>
    </message>
    <message>
        <source>Backlinks</source>
        <translation>被引</translation>
    </message>
    <message>
        <source>Backlinks </source>
        <translation>被引用数</translation>
    </message>
    <message>
        <source>Chars</source>
        <translation>字数</translation>
    </message>
    <message>
        <source>Random</source>
        <translation>随机排序</translation>
    </message>
    <message>
        <source>Date Edited</source>
        <translation>更新时间</translation>
    </message>
    <message>
        <source>Content Length</source>
        <translation>内容长度</translation>
    </message>
    <message>
        <source>Parents</source>
        <translation>父卡片数</translation>
    </message>
    <message>
        <source>Children </source>
        <translation>子卡片数</translation>
    </message>
    <message>
        <source>Include References</source>
        <translation>包含引用</translation>
    </message>
    <message>
        <source>Card Content Display Lines</source>
        <translation>卡片内容显示行数</translation>
    </message>
    <message>
        <source>Card Title Display Lines</source>
        <translation>卡片标题显示行数</translation>
    </message>
    <message>
        <source>Copied as Markdown successfully</source>
        <translation>已复制为 Markdown</translation>
    </message>
    <message>
        <source>Trash</source>
        <translation>回收站</translation>
    </message>
    <message>
        <source>Clear trash forever?</source>
        <translation>永久清空回收站？</translation>
    </message>
    <message>
        <source>Clear successfully</source>
        <translation>清空成功</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Select all</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>剪切</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>粘贴</translation>
    </message>
    <message>
        <source>Clear failed</source>
        <translation>清空失败</translation>
    </message>
    <message>
        <source>Delete forever?</source>
        <translation>永久删除？</translation>
    </message>
    <message>
        <source>Delete successfully?</source>
        <translation>删除成功</translation>
    </message>
    <message>
        <source>Restore card?</source>
        <translation>还原内容</translation>
    </message>
    <message>
        <source>Delete failed</source>
        <translation>删除失败</translation>
    </message>
    <message>
        <source>Save failed</source>
        <translation>保存失败</translation>
    </message>
    <message>
        <source>Failed to read cards</source>
        <translation>读取卡片失败</translation>
    </message>
    <message>
        <source>The backup file is damaged</source>
        <translation>备份文件已损坏</translation>
    </message>
    <message>
        <source>The backup comes from a newer version of Lumidex</source>
        <translation>该备份来自更新版本的灵卡</translation>
    </message>
    <message>
        <source>The backup cannot be upgraded to this version</source>
        <translation>该备份无法升级到当前版本</translation>
    </message>
    <message>
        <source>Cannot read the backup file</source>
        <translation>无法读取备份文件</translation>
    </message>
    <message>
        <source>Failed to import the backup</source>
        <translation>导入备份失败</translation>
    </message>
    <message>
        <source>Failed to export the backup</source>
        <translation>导出备份失败</translation>
    </message>
    <message>
        <source>Failed to export Markdown files</source>
        <translation>导出 Markdown 文件失败</translation>
    </message>
    <message>
        <source>The backup holds @count cards. They replace all current cards; a copy of the current database is kept beside it (lumidex.db.before-restore-…).</source>
        <translation>该备份包含 @count 张卡片，将替换当前的全部卡片；当前数据库的副本会保留在同一目录中（lumidex.db.before-restore-…）。</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>选择</translation>
    </message>
    <message>
        <source>Choose a folder</source>
        <translation>选择文件夹</translation>
    </message>
    <message>
        <source>Project not found</source>
        <translation>项目不存在</translation>
    </message>
    <message>
        <source>Move up</source>
        <translation>上移</translation>
    </message>
    <message>
        <source>Move down</source>
        <translation>下移</translation>
    </message>
    <message>
        <source>No keychain on this system: the password is kept until the application closes</source>
        <translation>系统没有可用的钥匙串：密码只保留到应用关闭</translation>
    </message>
    <message>
        <source>Put the account and password in their own fields</source>
        <translation>请把账号和密码填在各自的输入框中</translation>
    </message>
    <message>
        <source>Stored in the keychain</source>
        <translation>已保存在钥匙串中</translation>
    </message>
    <message>
        <source>Kept until Lumidex closes</source>
        <translation>保留到灵卡关闭</translation>
    </message>
    <message>
        <source>The password was taken out of the server address; if the connection fails, enter it in the password field</source>
        <translation>已从服务器地址中移除密码；如果连接失败，请在密码框中输入</translation>
    </message>
    <message>
        <source>Send the password unencrypted?</source>
        <translation>以明文发送密码？</translation>
    </message>
    <message>
        <source>This host starts with http://: anyone on the network between can read the password. Use https:// if the server offers it.</source>
        <translation>该地址以 http:// 开头：途经网络上的任何人都能读取密码。如果服务器支持，请使用 https://。</translation>
    </message>
    <message>
        <source>Open in browser</source>
        <translation>在浏览器中打开</translation>
    </message>
    <message>
        <source>none</source>
        <translation>无</translation>
    </message>
    <message>
        <source>Update server of this build: </source>
        <translation>本版本的更新服务器: </translation>
    </message>
    <message>
        <source>Lumidex keeps your cards on this device only, in the file lumidex.db in the application&apos;s data folder; your preferences stay in the application&apos;s settings file. Backup and Markdown files are written only where you save them.</source>
        <translation>灵卡只把你的卡片保存在本设备上，即应用数据文件夹中的 lumidex.db 文件；你的偏好设置保存在应用的设置文件中。备份文件和 Markdown 文件只写到你选择保存的位置。</translation>
    </message>
    <message>
        <source>Lumidex makes network requests in two cases only.</source>
        <translation>灵卡只在以下两种情况下发起网络请求。</translation>
    </message>
    <message>
        <source>Cloud backup: once you enter a WebDAV server and account, Lumidex connects to that server alone, to upload a copy of your database after changes and to list, download or delete those copies when you ask.</source>
        <translation>云备份：在你填写 WebDAV 服务器和账号之后，灵卡只连接该服务器，在数据变化后上传数据库副本，并在你要求时列出、下载或删除这些副本。</translation>
    </message>
    <message>
        <source>Update check: when this build names an update server, Lumidex fetches one small document from it (/lumidex/config.json) once per start, after the home screen shows, to learn the newest version. The request carries nothing about you or your cards.</source>
        <translation>检查更新：如果本版本配置了更新服务器，灵卡每次启动后在主页显示时从该服务器获取一个小文件（/lumidex/config.json），以了解最新版本。该请求不包含任何关于你或你的卡片的信息。</translation>
    </message>
    <message>
        <source>Lumidex collects no statistics, shows no advertising and gives your cards to no one. Addresses you open from the settings open in your browser.</source>
        <translation>灵卡不收集统计数据，不显示广告，也不把你的卡片交给任何人。你在设置中打开的地址会在浏览器中打开。</translation>
    </message>
    <message>
        <source>Tag name cant be empty</source>
        <translation>标签名不能为空</translation>
    </message>
    <message>
        <source>Tag @tag already exists</source>
        <translation>标签 @tag 已存在</translation>
    </message>
    <message>
        <source>The name is too long (at most 512 characters)</source>
        <translation>名称太长（最多 512 个字符）</translation>
    </message>
    <message>
        <source>Failed to save the change</source>
        <translation>保存更改失败</translation>
    </message>
    <message>
        <source>Failed to add to project</source>
        <translation>添加到项目失败</translation>
    </message>
    <message>
        <source>Project @project already exists</source>
        <translation>项目 @project 已存在</translation>
    </message>
    <message>
        <source>Unpin</source>
        <translation>取消置顶</translation>
    </message>
    <message>
        <source>Pin to top</source>
        <translation>置顶</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>重命名</translation>
    </message>
    <message>
        <source>No projects yet</source>
        <translation>还没有项目</translation>
    </message>
    <message>
        <source>The backup holds cards that break the rules of Lumidex</source>
        <translation>该备份包含不符合灵卡规则的卡片</translation>
    </message>
    <message>
        <source>The card database is damaged</source>
        <translation>卡片数据库已损坏</translation>
    </message>
    <message>
        <source>Whatever you choose, the damaged file is kept beside the new one.</source>
        <translation>无论选择哪一项，损坏的文件都会保留在新文件旁边。</translation>
    </message>
    <message>
        <source>Restore the newest undo copy</source>
        <translation>恢复最新的撤销副本</translation>
    </message>
    <message>
        <source>Import a backup file</source>
        <translation>导入备份文件</translation>
    </message>
    <message>
        <source>Start empty</source>
        <translation>从空白开始</translation>
    </message>
    <message>
        <source>Failed to start empty</source>
        <translation>无法从空白开始</translation>
    </message>
    <message>
        <source>The damaged file is kept as @name</source>
        <translation>损坏的文件已保留为 @name</translation>
    </message>
    <message>
        <source>Replace &quot;@name&quot;?</source>
        <translation>替换“@name”？</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>替换</translation>
    </message>
    <message>
        <source>The card was changed elsewhere; your edit was saved as &quot;@title&quot;</source>
        <translation>这张卡片已在别处被修改；你的编辑已另存为“@title”</translation>
    </message>
    <message>
        <source>The project was changed elsewhere; it has been read again</source>
        <translation>这个项目已在别处被修改，已重新读取</translation>
    </message>
    <message>
        <source>Saved as &quot;@title&quot;</source>
        <translation>已保存为“@title”</translation>
    </message>
    <message>
        <source>Restored as &quot;@title&quot;</source>
        <translation>已还原为“@title”</translation>
    </message>
    <message>
        <source>Damaged</source>
        <translation>已损坏</translation>
    </message>
    <message>
        <source>The folders of this project cannot be read</source>
        <translation>无法读取此项目的文件夹</translation>
    </message>
    <message>
        <source>Reset folders</source>
        <translation>重置文件夹</translation>
    </message>
    <message>
        <source>Reset the folders of this project?</source>
        <translation>重置此项目的文件夹？</translation>
    </message>
    <message>
        <source>All its cards go into one folder &quot;@folder&quot;.</source>
        <translation>其所有卡片将放入一个文件夹“@folder”。</translation>
    </message>
</context>
</TS>
